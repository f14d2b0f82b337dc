// Stopping a tool between steps on SIGINT or SIGTERM (see stop_signal.h).
#include "stop_signal.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

// The signal caught, 0 for none yet, or `finished` once stop_signal_end
// found none: the tool's steps are done and nothing is left to finish.
const int finished = -1;
std::atomic<int> caught{0};

// Puts back the signal's default action and raises it: the process ends by
// it, at once or, where the signal is blocked (inside its handler), as soon
// as it is unblocked.
void signal_raise_by_default(int signal)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// Stays installed after the first signal: put back to the default action,
// the signal would be taken over by SDL if it came before SDL starts, and
// a second one would only queue a quit event.
void on_stop(int signal)
{
    int none = 0;
    if (!caught.compare_exchange_strong(none, signal) && (none == signal || none == finished))
        signal_raise_by_default(signal);  // blocked here: delivered as the handler returns
}

}  // namespace

void stop_signal_catch()
{
    // A line printed before a signal ends the tool is out, even in a pipe.
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    struct sigaction action = {};
    action.sa_handler = on_stop;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    const int signals[2] = {SIGINT, SIGTERM};
    for (int s : signals) {
        struct sigaction before;
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(s, &action, nullptr);
    }
}

int stop_signal_caught() { return std::max(caught.load(), 0); }

void stop_signal_end(const char *tool)
{
    // What the tool printed is out before a later signal can end it.
    fflush(stdout);
    int signal = 0;
    // One exchange, so that a signal is either seen here or ends the process.
    if (caught.compare_exchange_strong(signal, finished))
        return;
    fprintf(stderr, "%s: interrupted by %s\n", tool, signal == SIGINT ? "SIGINT" : "SIGTERM");
    signal_raise_by_default(signal);
    _exit(128 + signal);  // not reached: the default action ends the process
}
