// Stopping a tool between steps on SIGINT or SIGTERM (see stop_signal.h).
#include "stop_signal.h"
#include "unlink_on_signal.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<int> caught{0};

void on_stop(int signal)
{
    int none = 0;
    caught.compare_exchange_strong(none, signal);
}

}  // namespace

void stop_signal_catch()
{
    struct sigaction action = {};
    action.sa_handler = on_stop;
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    const int signals[2] = {SIGINT, SIGTERM};
    for (int s : signals) {
        struct sigaction before;
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(s, &action, nullptr);
    }
}

int stop_signal_caught() { return caught.load(); }

void stop_signal_end(const char *tool)
{
    int signal = caught.load();
    if (signal == 0)
        return;
    fflush(stdout);
    fprintf(stderr, "%s: interrupted by %s\n", tool, signal == SIGINT ? "SIGINT" : "SIGTERM");
    signal_raise_by_default(signal);
    _exit(128 + signal);  // not reached: the default action ends the process
}
