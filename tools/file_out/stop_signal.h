// A tool that stops between steps on SIGINT or SIGTERM: the signal is
// recorded, the tool finishes the step it is in (a frame drawn, a file
// written whole or left as it was by file_out) and then ends by the signal,
// as it would have without the handler, after one line saying so. A second
// signal of the same kind ends it at once, from stop_signal_catch on (a file
// being written still goes: unlink_on_signal hands the signal on to this
// handler). Standard output is line-buffered, so that every line printed
// before a signal ends the tool is out.
//
// Owns: the two signals' handler, installed by stop_signal_catch and kept;
// a signal that is ignored is left ignored. Standard output's buffering.
// Depends on: POSIX (sigaction), C stdio, unlink_on_signal (the default end).
// Threads: the signals may come on any thread; catch and end on one.
#pragma once

// Installs the handler and makes standard output line-buffered. Call it
// before anything is printed on standard output, before SDL_Init, which then
// leaves the two signals to it (SDL's own handler only queues a quit event),
// and before the first file is written.
void stop_signal_catch();
// The signal caught, or 0.
int stop_signal_caught();
// Call it once, after the tool's last step and line. Flushes standard
// output; with a signal caught, prints "TOOL: interrupted by SIGNAL" on
// standard error and ends the process by that signal. Otherwise returns, and
// from then on either signal ends the process at once by its default action:
// one that comes as the tool closes down is not lost.
void stop_signal_end(const char *tool);
