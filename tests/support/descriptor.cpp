// Descriptor checks for the socket tests. Kept apart from the base library's
// header: <fcntl.h> declares its own struct file_handle, which clashes with
// the library's file_handle in one translation unit.
#include "support/support.h"

#include <fcntl.h>

bool fd_non_blocking(int fd) { return fcntl(fd, F_GETFL) & O_NONBLOCK; }

bool fd_is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }
