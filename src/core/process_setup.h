#pragma once
// What a program of ours makes sure of before it opens anything, whatever
// state the program that started it left the process in. Here beside the
// level file code, whose failed writes depend on it, so that its tests run
// the editor's own start-up without linking the editor. Both do nothing on
// Windows.

namespace ow {

// Opens the null device onto whichever of descriptors 0, 1 and 2 is closed.
// Otherwise the next file opened (the settings file, the display connection)
// would take that number, and text meant for standard output or standard
// error would be written into it.
void open_standard_streams();

// Ignores SIGXFSZ, so that a write past the file-size limit (RLIMIT_FSIZE)
// fails with "File too large" instead of killing the editor with its unsaved
// level; every save then reports it like any other failed write.
void ignore_file_size_signal();

} // namespace ow
