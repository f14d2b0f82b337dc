// Data files and shader programs: whole files read into tracked blocks, and
// GL programs compiled and linked from a vertex and a fragment shader file.
//
// Owns: nothing; blocks belong to the caller, programs to GL.
// Depends on: the base library (file handles, tracked heap, log), GL 2.0.
// Threads: main thread only; the shader calls need the window's GL context.
#include "data.h"

#include "base/system.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

enum { INFO_LOG_SIZE = 1024 };

// The tracked heap holds blocks of up to 2^31 - 1 bytes.
static const int64_t BLOCK_MAX_BYTES = 0x7FFFFFFF;

static void *refuse(const char *path)
{
    log_printf("fs", "failed to load '%s'", path);
    return nullptr;
}

void *data_load(const char *path, uint64_t *size_out, int32_t extra)
{
    file_handle file = file_open_regular_handle(path);
    if (!file)
        return refuse(path);
    int64_t size = file_size(file);
    // Compared without a sum: a size near INT64_MAX must not overflow.
    if (size < 0 || extra < 0 || size > BLOCK_MAX_BYTES - extra) {
        file_close(file);
        return refuse(path);
    }
    void *block = tracked_alloc("src/main", 171, (uint32_t)(size + extra), 8);
    uint32_t read = file_read(file, block, (uint32_t)size);
    file_close(file);
    // A short read would leave part of the block as the allocator left it.
    if (read != (uint32_t)size) {
        tracked_free(block);
        return refuse(path);
    }
    if (size_out)
        *size_out = (uint64_t)size;
    return block;
}

void *data_load_binary(const char *path, uint64_t *size) { return data_load(path, size, 0); }

char *data_load_text(const char *path)
{
    uint64_t size = 0;
    char *text = static_cast<char *>(data_load(path, &size, 1));
    if (text)
        text[size] = 0;
    return text;
}

typedef void (*gl_get_iv_fn)(GLuint object, GLenum name, GLint *value);
typedef void (*gl_get_log_fn)(GLuint object, GLsizei size, GLsizei *length, GLchar *log);

// One "shader" line for a non-empty compile or link log, whatever the status;
// the log's last character (GL's closing newline) is dropped. An object that
// GL never made reports no length, and nothing is printed for it.
static void log_build_result(GLuint object, GLenum status_name, gl_get_iv_fn get_iv,
                             gl_get_log_fn get_log)
{
    GLint status = 0;
    get_iv(object, status_name, &status);
    char log[INFO_LOG_SIZE];
    GLsizei length = 0;
    get_log(object, INFO_LOG_SIZE, &length, log);
    if (length <= 0 || length >= INFO_LOG_SIZE)
        return;
    log[length - 1] = 0;
    log_printf("shader", "Status: %d Log: %s", status, log);
}

static void compile_and_attach(GLuint program, GLenum type, const char *source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    log_build_result(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog);
    glAttachShader(program, shader);
}

uint32_t shader_build_program(const char *vertex_source, const char *fragment_source)
{
    GLuint program = glCreateProgram();
    compile_and_attach(program, GL_VERTEX_SHADER, vertex_source);
    compile_and_attach(program, GL_FRAGMENT_SHADER, fragment_source);
    glLinkProgram(program);
    log_build_result(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog);
    return program;
}

uint32_t shader_load_program(const char *vertex_path, const char *fragment_path)
{
    printf("loading: %s, %s\n", fragment_path, vertex_path);
    fflush(stdout);  // in order with the log lines, also in a pipe
    char *vertex_source = data_load_text(vertex_path);
    char *fragment_source = data_load_text(fragment_path);
    // Without both texts there is no program to build; 0 is GL's "no program".
    uint32_t program = 0;
    if (vertex_source && fragment_source)
        program = shader_build_program(vertex_source, fragment_source);
    tracked_free(vertex_source);
    tracked_free(fragment_source);
    return program;
}
