// A file that must not outlive its process when SIGINT or SIGTERM ends it:
// a tool's temporary, a fuzz target's scratch file. While a path is armed,
// either signal removes it, and then the process ends as it would have (by
// the signal, or through the handler that was there before).
//
// Owns: one path at a time and the two signals' handler, installed at the
// first arm and kept; a signal that is ignored is left ignored.
// Depends on: POSIX (sigaction, unlink, raise).
// Threads: any thread may receive the signals; arm and disarm from one
// thread at a time (the tools write one file at a time).
#pragma once

// Arms `path`; a path too long for the handler's buffer is not armed.
void unlink_on_signal_arm(const char *path);
// Leaves the file alone from now on.
void unlink_on_signal_disarm();
