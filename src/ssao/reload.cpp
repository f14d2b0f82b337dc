// The watch on the post-process's two fragment shader files: every frame of
// the post-process compares the sub-second part of their modification times
// with the last seen ones and rebuilds both programs when either differs, so
// an edited shader shows in the running show.
//
// Owns: ssao_shader_stamp, ssao_blur_shader_stamp, ssao_recompile_count.
// Depends on: POSIX stat, the programs (ssao_load_shaders).
// Threads: main thread only.
#include "ssao.h"

#include <sys/stat.h>

#include <cstdio>

int64_t ssao_shader_stamp = 0;
int64_t ssao_blur_shader_stamp = 0;
int32_t ssao_recompile_count = 0;

// The nanoseconds below the whole second of the file's modification time, or
// the stamp already held when the file's status cannot be read: a missing or
// unreadable file counts as unchanged.
static int64_t sub_second_stamp(const char *path, int64_t held)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return held;
    return (int64_t)status.st_mtim.tv_nsec;
}

void ssao_check_reload()
{
    int64_t shader = sub_second_stamp("data/ssao.f.glsl", ssao_shader_stamp);
    int64_t blur = sub_second_stamp("data/ssaoblur.f.glsl", ssao_blur_shader_stamp);
    if (shader == ssao_shader_stamp && blur == ssao_blur_shader_stamp)
        return;
    ssao_shader_stamp = shader;
    ssao_blur_shader_stamp = blur;
    printf("%d recomp\n", ssao_recompile_count);
    fflush(stdout);  // in order with the log lines, also in a pipe
    ssao_recompile_count++;
    ssao_load_shaders();
}
