// A tool that stops between steps on SIGINT or SIGTERM: the signal is
// recorded, the tool finishes the step it is in (a frame drawn, a file
// written whole by file_out) and then ends by the signal, as it would have
// without the handler, after one line saying so. A second signal of the same
// kind ends it at once, from stop_signal_catch on, or, when it comes while a
// file is being replaced, as soon as that file is whole or gone (file_out
// holds the signals through a replacement, not through a write into a FIFO
// or a device: milliseconds on a local disk; on a file system that hangs,
// only SIGKILL ends the tool), before any line the tool
// prints for that file (screenshot's "wrote" lines then name one file fewer
// than were written). Two of a kind that both come during one write count as
// one. Standard output is line-buffered, so that every line printed before a
// signal ends the tool is out.
//
// Owns: the two signals' handler, installed by stop_signal_catch and kept;
// a signal that is ignored is left ignored. Standard output's buffering.
// Depends on: POSIX (sigaction, raise), C stdio.
// Threads: the signals may come on any thread that has them open; catch and
// end on one.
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
