// File handles: thin wrappers over stdio streams.
//
// Owns: nothing; a handle belongs to whoever opened it.
// Depends on: stdio, POSIX descriptors (the regular-file open).
// Threads: any, with stdio's own per-stream locking.
// <fcntl.h> declares a struct file_handle of its own (name_to_handle_at),
// which this file never uses: renamed here, it leaves the name to ours.
#define file_handle fcntl_file_handle
#include <fcntl.h>
#undef file_handle

#include "base/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

static FILE *stream(file_handle file) { return reinterpret_cast<FILE *>(file); }
static file_handle handle(FILE *file) { return reinterpret_cast<file_handle>(file); }

file_handle file_stdin() { return handle(stdin); }
file_handle file_stdout() { return handle(stdout); }
file_handle file_stderr() { return handle(stderr); }

file_handle file_open(const char *path, int32_t mode)
{
    if (mode == FILE_MODE_READ)
        return handle(fopen(path, "rb"));
    if (mode == FILE_MODE_WRITE)
        return handle(fopen(path, "wb"));
    return nullptr;
}

// Without O_NONBLOCK the open itself would wait for a FIFO's writer; once the
// descriptor is known to be a regular file, reads block as usual again. The
// close after a failure keeps the failure's errno.
FILE *file_open_regular(const char *path)
{
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat status;
    int flags = fcntl(descriptor, F_GETFL);
    bool known = flags >= 0 && fstat(descriptor, &status) == 0;
    FILE *file = nullptr;
    if (known && !S_ISREG(status.st_mode))
        errno = 0;  // nothing failed: it is no regular file
    else if (known && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0)
        file = fdopen(descriptor, "rb");
    if (!file) {
        int error = errno;
        close(descriptor);
        errno = error;
    }
    return file;
}

file_handle file_open_regular_handle(const char *path) { return handle(file_open_regular(path)); }

uint32_t file_read(file_handle file, void *buffer, uint32_t count)
{
    return (uint32_t)fread(buffer, 1, count, stream(file));
}

int32_t file_skip(file_handle file, int32_t count)
{
    fseek(stream(file), (long)count, SEEK_CUR);
    return count;
}

int32_t file_seek(file_handle file, int32_t offset, int32_t origin)
{
    return fseek(stream(file), (long)offset, origin) == 0 ? 0 : -1;
}

int64_t file_tell(file_handle file)
{
    return (int64_t)ftell(stream(file));
}

int64_t file_size(file_handle file)
{
    fseek(stream(file), 0, SEEK_END);
    int64_t size = file_tell(file);
    fseek(stream(file), 0, SEEK_SET);
    return size;
}

uint32_t file_write(file_handle file, const void *data, uint32_t count)
{
    return (uint32_t)fwrite(data, 1, count, stream(file));
}

int32_t file_close(file_handle file)
{
    fclose(stream(file));
    return 1;
}

int32_t file_flush(file_handle file)
{
    fflush(stream(file));
    return 0;
}
