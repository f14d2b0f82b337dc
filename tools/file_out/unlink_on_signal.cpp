// Removing a file when SIGINT or SIGTERM ends the process (see
// unlink_on_signal.h). The handler only calls async-signal-safe functions
// on a path copied into a static buffer before it was armed.
#include "unlink_on_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

const int signals[2] = {SIGINT, SIGTERM};
struct sigaction previous[2];  // what each signal did before the handler
// Set when an earlier SA_RESETHAND handler has had its one signal.
std::atomic<bool> previous_spent[2];
bool installed = false;

char armed_path[4096];
// The path's state. The handler claims an armed path (to REMOVING) on
// whichever thread takes the signal; arm and disarm rewrite or drop it only
// once no handler is reading it. A removed path stays armed: a process that
// went on after the signal may make the file again before it disarms.
// CREATING: the file is being made, and is armed once the open made it.
enum { IDLE, CREATING, ARMED, REMOVING, REMOVED };
std::atomic<int> state{IDLE};
// The thread making or removing the file while the state says so, cleared
// before the state moves on: a handler that finds itself there is nested in
// its own removal and must not wait for it.
std::atomic<pthread_t> busy_thread{};

sigset_t stop_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : signals)
        sigaddset(&set, s);
    return set;
}

bool claim_path()
{
    int now = state.load();
    while (now == ARMED || now == REMOVED)
        if (state.compare_exchange_weak(now, REMOVING))
            return true;
    return false;
}

// Removes the armed file, if any. When another thread is making or removing
// it, waits until that is done: this signal may end the process next.
void remove_armed_path()
{
    for (;;) {
        if (claim_path()) {
            busy_thread.store(pthread_self());
            unlink(armed_path);
            busy_thread.store(pthread_t{});
            state.store(REMOVED);
            return;
        }
        int now = state.load();
        if ((now != CREATING && now != REMOVING) || pthread_equal(busy_thread.load(), pthread_self()))
            return;
        poll(nullptr, 0, 1);
    }
}

int slot(int signal) { return signal == SIGINT ? 0 : 1; }

// The earlier handler as the kernel would have run it: its mask added to
// the thread's, the signal itself unblocked under SA_NODEFER.
void call_previous(const struct sigaction &before, int signal, siginfo_t *info, void *context)
{
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &before.sa_mask, &old);
    if (before.sa_flags & SA_NODEFER) {
        sigset_t self;
        sigemptyset(&self);
        sigaddset(&self, signal);
        pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
    }
    if (before.sa_flags & SA_SIGINFO)
        before.sa_sigaction(signal, info, context);
    else
        before.sa_handler(signal);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void on_signal(int signal, siginfo_t *info, void *context)
{
    int saved_errno = errno;
    remove_armed_path();
    const struct sigaction &before = previous[slot(signal)];
    bool handled = (before.sa_flags & SA_SIGINFO) || before.sa_handler != SIG_DFL;
    if (handled && (before.sa_flags & SA_RESETHAND) && previous_spent[slot(signal)].exchange(true))
        handled = false;
    if (handled)
        call_previous(before, signal, info, context);
    else
        signal_raise_by_default(signal);  // blocked here: delivered as the handler returns
    errno = saved_errno;
}

void install()
{
    installed = true;
    for (int s : signals) {
        struct sigaction &before = previous[slot(s)];
        if (sigaction(s, nullptr, &before) != 0 || (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN))
            continue;
        struct sigaction action = {};
        action.sa_sigaction = on_signal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        // The other signal waits until this one's removal is done: taken
        // inside it, it could end the process before the unlink.
        action.sa_mask = stop_signals();
        sigaction(s, &action, nullptr);
    }
}

// Takes the path for arming; false when it does not fit the buffer.
bool take_path(const char *path)
{
    unlink_on_signal_disarm();
    if (strlen(path) >= sizeof armed_path)
        return false;
    strcpy(armed_path, path);
    if (!installed)
        install();
    return true;
}

}  // namespace

int unlink_on_signal_create(const char *path, int flags, mode_t mode)
{
    flags |= O_CREAT | O_EXCL;
    if (!take_path(path))
        return open(path, flags, mode);
    // Held here from before the open until the file is armed, so that no
    // signal finds it made and not armed; one that came meanwhile removes
    // it as they are let through.
    sigset_t held = stop_signals(), old;
    pthread_sigmask(SIG_BLOCK, &held, &old);
    busy_thread.store(pthread_self());
    state.store(CREATING);
    int fd = open(path, flags, mode);
    int open_errno = errno;
    busy_thread.store(pthread_t{});
    state.store(fd >= 0 ? ARMED : IDLE);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = open_errno;
    return fd;
}

void unlink_on_signal_arm(const char *path)
{
    if (take_path(path))
        state.store(ARMED);
}

bool unlink_on_signal_disarm()
{
    for (;;) {
        int now = ARMED;
        if (state.compare_exchange_strong(now, IDLE) || now == IDLE)
            return false;
        if (now == REMOVED && state.compare_exchange_strong(now, IDLE))
            return true;
        sched_yield();  // a handler on another thread is at its unlink
    }
}

void signal_raise_by_default(int signal)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}
