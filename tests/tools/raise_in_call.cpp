// Linked into second builds of the two drawing tools (see tests/CMakeLists.txt),
// which wrap the calls their frame loops, the file writer and their ending
// make: a signal is raised from inside one chosen call, so that a test knows
// where it lands.
//
//   TESMIRA_RAISE_IN="FUNCTION N SIGNAL [FUNCTION N SIGNAL ...]"
//
// raises signal number SIGNAL at the start of the Nth call of FUNCTION
// (glReadPixels, glFinish, rename, SDL_Init or SDL_Quit), which then goes on
// as usual, or, for "after_SDL_Init", as the Nth call of SDL_Init returns;
// every later call of a drawing or writing function (glReadPixels, glFinish
// or rename) writes "FUNCTION called after the signal" on standard error.
// Without the variable the tool runs as built.
//
// The counts are plain ints: every wrapped call is made on the tool's main
// thread.
#include <GL/gl.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct raise_plan {
    char function[32] = "";
    int call = 0;
    int signal = 0;
};

const std::vector<raise_plan> &plans()
{
    static const std::vector<raise_plan> chosen = [] {
        std::vector<raise_plan> all;
        const char *text = getenv("TESMIRA_RAISE_IN");
        raise_plan p;
        int used = 0;
        while (text && sscanf(text, "%31s %d %d%n", p.function, &p.call, &p.signal, &used) == 3) {
            all.push_back(p);
            text += used;
        }
        return all;
    }();
    return chosen;
}

void at_call(const char *function, int *calls, bool remark_later)
{
    int last = 0;
    ++*calls;
    for (const raise_plan &p : plans()) {
        if (strcmp(p.function, function) != 0)
            continue;
        if (*calls == p.call)
            raise(p.signal);
        last = std::max(last, p.call);
    }
    if (remark_later && last > 0 && *calls > last)
        fprintf(stderr, "%s called after the signal\n", function);
}

}  // namespace

extern "C" {

void __real_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                         GLvoid *pixels);
void __real_glFinish();
int __real_rename(const char *from, const char *to);
int __real_SDL_Init(Uint32 flags);
void __real_SDL_Quit();

void __wrap_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                         GLvoid *pixels)
{
    static int calls = 0;
    at_call("glReadPixels", &calls, true);
    __real_glReadPixels(x, y, width, height, format, type, pixels);
}

void __wrap_glFinish()
{
    static int calls = 0;
    at_call("glFinish", &calls, true);
    __real_glFinish();
}

int __wrap_rename(const char *from, const char *to)
{
    static int calls = 0;
    at_call("rename", &calls, true);
    return __real_rename(from, to);
}

int __wrap_SDL_Init(Uint32 flags)
{
    static int calls = 0, returns = 0;
    at_call("SDL_Init", &calls, false);
    int result = __real_SDL_Init(flags);
    at_call("after_SDL_Init", &returns, false);
    return result;
}

void __wrap_SDL_Quit()
{
    static int calls = 0;
    at_call("SDL_Quit", &calls, false);
    __real_SDL_Quit();
}
}
