// File handles: thin wrappers over stdio streams.
//
// Owns: nothing; a handle belongs to whoever opened it.
// Depends on: stdio.
// Threads: any, with stdio's own per-stream locking.
#include "base/system.h"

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
