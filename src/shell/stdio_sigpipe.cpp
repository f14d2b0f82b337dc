// The guard of the standard streams and SIGPIPE (see stdio_sigpipe.h).
//
// Owns: nothing.
// Depends on: POSIX (descriptors, signals).
// Threads: main thread, first thing in the run.
#include "shell/stdio_sigpipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

void stdio_hold_open()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1)
            continue;
        // The lowest free descriptor is fd itself: the ones below are open.
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

void stdio_sigpipe_guard()
{
    stdio_hold_open();
    signal(SIGPIPE, SIG_IGN);
}
