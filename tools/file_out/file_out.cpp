// Files written whole or not at all (see file_out.h).
#include "file_out.h"

// <fcntl.h> declares a struct file_handle of its own, which this file never
// uses: renamed here, it leaves the name to the base library's.
#define file_handle fcntl_file_handle
#include <fcntl.h>
#undef file_handle

#include "base/system.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Names tried for a temporary before the write gives up: only leftovers of
// runs killed outright, whose PIDs came back, take them.
const int temporary_tries = 1000;

// 0, or the errno of the first write that fails; short writes continue.
int write_all(int fd, const char *bytes, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        bytes += n;
        size -= (size_t)n;
    }
    return 0;
}

// Beside the final name, so that the rename stays within one file system;
// unique to this process and call, so that concurrent writers do not meet.
std::string temporary_name(const std::string &path)
{
    static std::atomic<unsigned> calls{0};
    return path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(calls++);
}

// Makes a new temporary for `path`, named in `temporary`: a file already at
// a name is never opened, and the next name is taken. -1 with errno when
// none could be made; EEXIST then means every name was taken.
int open_temporary(const std::string &path, std::string &temporary)
{
    int fd = -1;
    for (int n = 0; n < temporary_tries && fd < 0; n++) {
        temporary = temporary_name(path);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

// What replace gives when every name for a temporary was taken.
const int all_names_taken = -1;

// Writes `bytes` to a new temporary and renames it over `path`; on failure
// removes the temporary. 0, the errno of the step that failed, or
// all_names_taken.
int replace(const std::string &path, const void *bytes, size_t size)
{
    std::string temporary;
    int fd = open_temporary(path, temporary);
    if (fd < 0)
        return errno == EEXIST ? all_names_taken : errno;
    int error = write_all(fd, static_cast<const char *>(bytes), size);
    // A replaced regular file keeps its permissions (a private 0600 stays
    // private); a new file, or one in place of a link, has the umask's.
    struct stat old;
    if (error == 0 && lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        fchmod(fd, old.st_mode & 0777) != 0)
        error = errno;
    // close reports what a deferred write found (a full disk on a network
    // file system, for one).
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temporary.c_str());
    return error;
}

// What write_in_place gives when the name turned out to hold a regular file
// or a link, or nothing, after all: it is then replaced as any file.
const int not_in_place = -2;

// Writes `bytes` into the FIFO or device at `path`, opened as it is: nothing
// is made, renamed, removed or changed in mode. 0, the errno of the step
// that failed, or not_in_place.
int write_in_place(const std::string &path, const void *bytes, size_t size)
{
    // No O_CREAT or O_TRUNC, and no link followed: a regular file or a link
    // put at the name since it was looked at is left whole, then replaced.
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP || errno == ENOENT ? not_in_place : errno;
    struct stat opened;
    int error = fstat(fd, &opened) != 0 ? errno : S_ISREG(opened.st_mode) ? not_in_place : 0;
    if (error == 0)
        error = write_all(fd, static_cast<const char *>(bytes), size);
    if (close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

}  // namespace

void file_out_failed(const char *tool, const std::string &path, const char *reason)
{
    fprintf(stderr, "%s: cannot write %s: %s\n", tool, path.c_str(), reason);
}

bool file_out_folder_writable(const char *tool, const std::string &folder)
{
    struct stat status;
    int error = stat(folder.c_str(), &status) != 0 ? errno
                : !S_ISDIR(status.st_mode)               ? ENOTDIR
                : access(folder.c_str(), W_OK | X_OK) != 0 ? errno
                                                            : 0;
    if (error != 0)
        fprintf(stderr, "%s: cannot write into %s: %s\n", tool, folder.c_str(), strerror(error));
    return error == 0;
}

bool file_out_in_place(const std::string &path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode) &&
           !S_ISDIR(status.st_mode);
}

bool file_out_replace(const char *tool, const std::string &path, const void *bytes, size_t size)
{
    // A FIFO or a device is written into, as a shell's redirection would, and
    // without the hold: nothing is left behind to clean up, and a FIFO with
    // no reader would keep the signals waiting for ever.
    int error = file_out_in_place(path) ? write_in_place(path, bytes, size) : not_in_place;
    // The stop signals wait until the temporary is renamed or removed: one
    // that ended the process meanwhile would leave it behind. A signal that
    // came is taken as the mask is put back.
    if (error == not_in_place) {
        sigset_t stop, before;
        sigemptyset(&stop);
        sigaddset(&stop, SIGINT);
        sigaddset(&stop, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stop, &before);
        error = replace(path, bytes, size);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    // Said after the hold, which covers the file's own steps alone: a
    // standard error that nobody reads would keep the signals waiting.
    if (error == all_names_taken)
        fprintf(stderr, "%s: cannot make a temporary beside %s: %d names taken\n", tool, path.c_str(),
                temporary_tries);
    else if (error != 0)
        file_out_failed(tool, path, strerror(error));
    return error == 0;
}

bool file_read_regular(const std::string &path, size_t limit, std::string &bytes, std::string &reason)
{
    FILE *file = file_open_regular(path.c_str());
    if (!file) {
        reason = errno == 0 ? "not a regular file" : strerror(errno);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    size_t n;
    while (bytes.size() < limit &&
           (n = fread(buffer, 1, std::min(sizeof buffer, limit - bytes.size()), file)) > 0)
        bytes.append(buffer, n);
    int error = ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    fclose(file);
    if (error != 0)
        reason = strerror(error);
    return error == 0;
}
