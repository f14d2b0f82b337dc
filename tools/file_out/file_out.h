// Files out of the tools, written whole or not at all: the bytes go to a new
// file beside the final one, every write and the close are checked, and only
// then is the new file renamed over the final name. A failed run leaves the
// old file (or none) under that name and no temporary behind.
//
// Owns: nothing.
// Depends on: POSIX (open, write, close, rename, unlink).
// Threads: any; each call uses its own temporary name.
#pragma once

#include <cstddef>
#include <string>

// Replaces the file at `path` with `size` bytes. On failure prints
// "TOOL: cannot write PATH: REASON" on standard error and returns false.
// Writing through a symbolic link replaces the link itself.
bool file_out_replace(const char *tool, const std::string &path, const void *bytes, size_t size);

// The same line for a failure found before the file is written (an encoder's).
void file_out_failed(const char *tool, const std::string &path, const char *reason);
