// The guard of the standard streams and SIGPIPE: descriptors 0 to 2 held
// open and a vanished pipe reader made harmless, before anything else opens a
// file or writes a line.
//
// Owns: nothing.
// Depends on: POSIX (descriptors, signals).
// Threads: main thread, first thing in the run.
#pragma once

// Opens /dev/null on each of descriptors 0 to 2 that is closed, so that no
// file or connection opened later takes its place (the X connection on
// descriptor 1 would receive every log line, and closing down would wait
// for ever on the server's answer to them), and ignores SIGPIPE, so that
// output to a pipe whose reader has gone fails quietly instead of ending the
// program.
void stdio_sigpipe_guard();

// The first half alone, for the tools that open a window: a reader of their
// output that quits still ends them by SIGPIPE.
void stdio_hold_open();
