// Files out of the tools, written whole or not at all: the bytes go to a new
// file beside the final one (under a name no file has yet: a leftover of a
// run killed outright is left alone), every write and the close are checked,
// and only then is the new file renamed over the final name. A failed run
// leaves the old file (or none) under that name and no temporary behind, and
// so does a SIGINT or SIGTERM during the write, whether it ends the process
// or a tool's own handler takes it (stop_signal.h). Files into the tools are
// read only when they are regular files.
//
// Owns: nothing.
// Depends on: POSIX (open, write, close, rename, unlink, stat), the base
// library's regular-file open, unlink_on_signal.h.
// Threads: one call at a time (the tools write one file at a time): the
// removal on a signal covers the one temporary armed, and a second call
// would take that over from the first.
#pragma once

#include <cstddef>
#include <string>

// Replaces the file at `path` with `size` bytes. On failure prints
// "TOOL: cannot write PATH: REASON" on standard error and returns false.
// When a signal that a tool's own handler takes (stop_signal.h) removed the
// temporary before the rename, it returns false with no line: the tool says
// it was interrupted.
// Writing through a symbolic link replaces the link itself. A regular file
// that is replaced keeps its permission bits; a new file gets 0666 less the
// umask.
bool file_out_replace(const char *tool, const std::string &path, const void *bytes, size_t size);

// The same line for a failure found before the file is written (an encoder's).
void file_out_failed(const char *tool, const std::string &path, const char *reason);

// Reads at most `limit` bytes of the file at `path` (links followed) into
// `bytes`, only when it is a regular file: a directory reads as nothing, and
// a FIFO or a device could block or never end. Otherwise false with the
// reason ("not a regular file", or the system's) in `reason`.
bool file_read_regular(const std::string &path, size_t limit, std::string &bytes, std::string &reason);
