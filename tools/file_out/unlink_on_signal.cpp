// Removing a file when SIGINT or SIGTERM ends the process (see
// unlink_on_signal.h). The handler only calls async-signal-safe functions
// on a path copied into a static buffer before it was armed.
#include "unlink_on_signal.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

const int signals[2] = {SIGINT, SIGTERM};
struct sigaction previous[2];  // what each signal did before the handler
bool installed = false;

char armed_path[4096];
volatile sig_atomic_t armed = 0;

int slot(int signal) { return signal == SIGINT ? 0 : 1; }

void on_signal(int signal, siginfo_t *info, void *context)
{
    int saved_errno = errno;
    if (armed)
        unlink(armed_path);
    const struct sigaction &before = previous[slot(signal)];
    if (before.sa_flags & SA_SIGINFO) {
        before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler != SIG_DFL) {
        before.sa_handler(signal);
    } else {
        // Blocked while this handler runs, the raised signal is delivered
        // with its default action as the handler returns.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigaction(signal, &fallback, nullptr);
        raise(signal);
    }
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
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

}  // namespace

void unlink_on_signal_arm(const char *path)
{
    armed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (strlen(path) >= sizeof armed_path)
        return;
    strcpy(armed_path, path);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!installed)
        install();
    armed = 1;
}

void unlink_on_signal_disarm()
{
    armed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}
