// Whole-file loading into tracked blocks, and GL programs built from a vertex
// and a fragment shader file.
//
// Owns: nothing; blocks belong to the caller, programs to GL.
// Depends on: the base library (file handles, tracked heap, log), GL 2.0.
// Threads: main thread only; the shader calls need the window's GL context.
#pragma once

#include <cstdint>

// The whole file in a tracked block ("src/main", 171) with extra bytes after
// the content, left unwritten; the caller releases it with tracked_free. The
// size without the extra bytes goes to *size when size is not null. Null, and
// one "fs" line, when the file is not a regular file or cannot be opened, its
// size cannot be told, it does not fit a block, or it cannot be read whole;
// *size is then untouched.
void *data_load(const char *path, uint64_t *size, int32_t extra);
// data_load with no extra bytes.
void *data_load_binary(const char *path, uint64_t *size);
// The file's bytes followed by one NUL, or null as data_load.
char *data_load_text(const char *path);

// Compiles both texts, attaches them and links the program; each non-empty
// compile or link log becomes one "shader" line "Status: %d Log: %s" (the log
// less its last character). The program name, whether or not it built.
uint32_t shader_build_program(const char *vertex_source, const char *fragment_source);
// Prints and flushes "loading: %s, %s\n" (fragment path first), loads both
// files and builds the program. 0, with nothing built, when either file
// cannot be read.
uint32_t shader_load_program(const char *vertex_path, const char *fragment_path);
