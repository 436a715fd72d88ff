#pragma once
// Standard output or error closed by whoever started the tool (`>&-`) must
// stay closed to what the tool writes there, yet keep its number: otherwise
// the next descriptor opened (a library, a level file, Qt's event loop)
// takes it, and a picture meant for standard output would be written into
// that. Does nothing on Windows.

namespace ow::levels {

// Puts the null device, opened the wrong way round, on each closed standard
// descriptor: writing to a closed output still fails with "Bad file
// descriptor", and reading a closed input with the same. Call it first.
void hold_closed_standard_streams();

} // namespace ow::levels
