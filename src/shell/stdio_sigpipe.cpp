// The process's standard streams (see streams.h).
//
// Owns: nothing.
// Depends on: POSIX (descriptors, signals).
// Threads: main thread, first thing in the run.
#include "shell/streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

void streams_guard()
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
    signal(SIGPIPE, SIG_IGN);
}
