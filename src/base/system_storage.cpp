// The per-user storage path and the file-system services beside the file
// handles: directories, the working directory, paths, removing, renaming and
// listing. Thin layers over POSIX; each keeps its own result convention.
//
// Owns: no state.
// Depends on: text_format and text_copy, POSIX (stat, mkdir, chdir, getcwd,
// opendir), the environment's HOME.
// Threads: any, but fs_chdir moves the whole process.
#include "base/system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

enum { LIST_PATH_SIZE = 2048 };

int32_t fs_storage_path(const char *application, char *buffer, int32_t size)
{
    const char *home = getenv("HOME");
    if (!home || size < 1)
        return -1;
    snprintf(buffer, (size_t)size, "%s/.%s", home, application);

    // Only the application's part is lower-cased, and only as far as it
    // survived the cut.
    size_t length = strlen(buffer);
    for (size_t i = strlen(home) + 2; i < length; i++)
        if (buffer[i] >= 'A' && buffer[i] <= 'Z')
            buffer[i] = (char)(buffer[i] - 'A' + 'a');
    return 0;
}

int32_t fs_makedir(const char *path)
{
    if (mkdir(path, 0755) == 0 || errno == EEXIST)
        return 0;
    return -1;
}

int32_t fs_is_dir(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int32_t fs_chdir(const char *path)
{
    if (!fs_is_dir(path))
        return 1;
    return chdir(path) == 0 ? 0 : 1;
}

char *fs_getcwd(char *buffer, int32_t size)
{
    if (!buffer || size < 1)
        return nullptr;
    return getcwd(buffer, (size_t)size);
}

int32_t fs_parent_dir(char *path)
{
    char *last = nullptr;
    for (char *at = path; *at; at++)
        if (*at == '/' || *at == '\\')
            last = at;
    if (!last)
        return 1;
    *last = 0;
    return 0;
}

int32_t fs_remove(const char *path) { return remove(path) == 0 ? 0 : 1; }

int32_t fs_rename(const char *old_path, const char *new_path)
{
    return rename(old_path, new_path) == 0 ? 0 : 1;
}

int32_t fs_list_dir(const char *path, fs_list_fn callback, int32_t type, void *user)
{
    DIR *directory = opendir(path);
    if (!directory)
        return 0;

    // "path/" once, then each entry's name behind it, cut to fit.
    char joined[LIST_PATH_SIZE];
    text_format(joined, sizeof joined, "%s/", path);
    int32_t prefix = text_length(joined);

    while (dirent *entry = readdir(directory)) {
        text_copy(joined + prefix, entry->d_name, LIST_PATH_SIZE - prefix);
        if (callback(entry->d_name, fs_is_dir(joined), type, user) != 0)
            break;
    }
    closedir(directory);
    return 0;
}
