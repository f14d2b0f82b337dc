// Files out of the tools, written whole or not at all: the bytes go to a new
// file beside the final one (under a name no file has yet: a file already
// there, the leftover of a run killed outright, is left alone), every write
// and the close are checked, and only then is the new file renamed over the
// final name. A failed write leaves the old file (or none) under that name
// and no temporary behind. SIGINT and SIGTERM are held on the writing thread
// from before the temporary is made until it is renamed or removed: one that
// comes meanwhile is taken then (by the default action, or a tool's own
// handler, stop_signal.h; two of a kind count as one), with the file whole
// at its name, new or as it was. An output that is already there as a FIFO
// or a device is not replaced: it is opened as it is and written into, as a
// shell's redirection would (/dev/null takes the bytes, a FIFO gives them to
// its reader, and waits for one), without the hold, as nothing is left
// behind; a reader that goes away ends the tool by SIGPIPE, as it would end
// cat (or, where SIGPIPE is ignored, fails the write). Files into the tools
// are read only when they are regular files.
//
// Owns: nothing.
// Depends on: POSIX (open, write, close, rename, unlink, stat, fstat, access,
// pthread_sigmask), the base library's regular-file open.
// Threads: any thread may write. The hold is the writing thread's own: a
// signal to the process may still be taken meanwhile by another thread that
// has the stop signals open, so a program that must not end in the middle
// of a write keeps them blocked on its other threads (the drawing tools'
// threads, which SDL and Mesa start, have them blocked).
#pragma once

#include <cstddef>
#include <string>

// Replaces the file at `path` with `size` bytes. On failure prints
// "TOOL: cannot write PATH: REASON" on standard error, or, when 1000 names
// beside it are all taken, "TOOL: cannot make a temporary beside PATH: 1000
// names taken", and returns false. The line comes after the hold: a stop
// signal held meanwhile is taken first, and by its default action ends the
// process without it.
// Writing through a symbolic link replaces the link itself. A FIFO or a
// device is written into; one that cannot be opened for writing (a socket)
// fails with the line and is left as it is. A regular file that is replaced
// keeps its permission bits; a new file gets 0666 less the umask.
bool file_out_replace(const char *tool, const std::string &path, const void *bytes, size_t size);

// Whether `path` is written into rather than replaced: it is there as a FIFO
// or a device (a socket included, which then fails to open).
bool file_out_in_place(const std::string &path);

// The same line for a failure found before the file is written (an encoder's).
void file_out_failed(const char *tool, const std::string &path, const char *reason);

// Whether files can be made in `folder`: it is a folder, and writable. If
// not, prints "TOOL: cannot write into FOLDER: REASON" on standard error and
// returns false. For the tools that draw before they write: asked first, it
// spares the drawing.
bool file_out_folder_writable(const char *tool, const std::string &folder);

// Reads at most `limit` bytes of the file at `path` (links followed) into
// `bytes`, only when it is a regular file: a directory reads as nothing, and
// a FIFO or a device could block or never end. Otherwise false with the
// reason ("not a regular file", or the system's) in `reason`.
bool file_read_regular(const std::string &path, size_t limit, std::string &bytes, std::string &reason);
