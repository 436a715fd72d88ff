#pragma once
// A file named on the command line that is a pipe: a FIFO, or the
// /dev/fd/N a shell's <(command) gives. Such a file holds nothing to read
// again, and it may never be written at all, so it is read once, whole,
// within the size any level file may have and within a time limit, instead
// of being handed on (git merge-file would take it as empty) or waited on for
// ever. Nothing is a pipe on Windows.

#include "level_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ow::levels {

// How long a pipe may stay silent, and how long reading it may take in all.
constexpr int PIPE_SILENCE_LIMIT_MS = 5 * 1000;
constexpr int PIPE_TIME_LIMIT_MS = 60 * 1000;

// Whether `name` leads to a pipe.
bool is_pipe(const NativeFileName &name);

// Everything written into the pipe at `name` until its last writer closes
// it; or nothing with the reason in *error: more than MAX_LEVEL_FILE_SIZE
// bytes, nothing written for PIPE_SILENCE_LIMIT_MS (no writer may ever come),
// or still open after PIPE_TIME_LIMIT_MS.
std::optional<QByteArray> read_pipe(const NativeFileName &name, QString *error);

} // namespace ow::levels
