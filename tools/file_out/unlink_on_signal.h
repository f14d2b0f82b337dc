// A file that must not outlive its process when SIGINT or SIGTERM ends it:
// a tool's temporary, a fuzz target's scratch file. While a path is armed,
// either signal removes it, and then the signal goes where it went before:
// to the handler that was there (libFuzzer's, a tool's stop_signal), run as
// it was installed (its mask added, its SA_NODEFER and SA_RESETHAND kept),
// but with the other stop signal held too, as through this whole handler;
// or, with none, to the default action, which ends the process. The other
// signal waits while a removal runs, on any thread, so that it never ends
// the process before the removal is done; and a path stays armed after its
// removal, so that a later signal removes again what a process that went on
// made since. No order of the two signals leaves the armed file behind.
//
// Only a file this process made is ever armed: a file already at the name
// (another's, or the leftover of a run killed outright) is never removed.
//
// Owns: one path at a time and the two signals' handler, installed at the
// first arm and kept; a signal that is ignored is left ignored.
// Depends on: POSIX (sigaction, pthread_sigmask, open, unlink, raise, poll).
// Threads: any thread may take the signals: the handler claims the armed
// path atomically; a handler that finds another thread making or removing
// the file waits until that is done; and arming or disarming waits for a
// removal in progress on another thread, so the path is never rewritten
// while it is read. Arm and disarm from one thread at a time (the tools
// write one file at a time).
#pragma once

#include <sys/types.h>

// Makes the file at `path` (open with `flags` | O_CREAT | O_EXCL and `mode`)
// and arms it, as one step for the signals: the calling thread holds them
// through the open, and a handler on another thread waits for it. Returns
// the descriptor, or -1 with errno (EEXIST for a name already taken, which
// is then neither armed nor touched). A path too long for the handler's
// buffer is made but not armed.
int unlink_on_signal_create(const char *path, int flags, mode_t mode);
// Arms `path`, a file this process has already made under a name of its own
// (mkstemp's); a path too long for the handler's buffer is not armed.
void unlink_on_signal_arm(const char *path);
// Leaves the file alone from now on. True when a signal removed it while it
// was armed (the process went on because an earlier handler returned).
bool unlink_on_signal_disarm();

// Puts back the signal's default action and raises it: the process ends by
// it, at once or, where the signal is blocked (inside its handler), as soon
// as it is unblocked.
void signal_raise_by_default(int signal);
