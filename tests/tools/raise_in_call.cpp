// Linked into second builds of the two drawing tools (see tests/CMakeLists.txt),
// which wrap the calls their frame loops and the file writer make: a signal
// is raised from inside one chosen call, so that a test knows where it lands.
//
//   TESMIRA_RAISE_IN="FUNCTION N SIGNAL"
//
// raises signal number SIGNAL at the start of the Nth call of FUNCTION
// (glReadPixels, glFinish or rename), which then goes on as usual; every
// later call of that function writes "FUNCTION called after the signal" on
// standard error. Without the variable the tool runs as built.
#include <GL/gl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct raise_plan {
    char function[32] = "";
    int call = 0;
    int signal = 0;
};

const raise_plan &plan()
{
    static const raise_plan chosen = [] {
        raise_plan p;
        const char *text = getenv("TESMIRA_RAISE_IN");
        if (text && sscanf(text, "%31s %d %d", p.function, &p.call, &p.signal) != 3)
            p = raise_plan();
        return p;
    }();
    return chosen;
}

void at_call(const char *function, int *calls)
{
    if (strcmp(plan().function, function) != 0)
        return;
    ++*calls;
    if (*calls == plan().call)
        raise(plan().signal);
    else if (*calls > plan().call)
        fprintf(stderr, "%s called after the signal\n", function);
}

}  // namespace

extern "C" {

void __real_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                         GLvoid *pixels);
void __real_glFinish();
int __real_rename(const char *from, const char *to);

void __wrap_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                         GLvoid *pixels)
{
    static int calls = 0;
    at_call("glReadPixels", &calls);
    __real_glReadPixels(x, y, width, height, format, type, pixels);
}

void __wrap_glFinish()
{
    static int calls = 0;
    at_call("glFinish", &calls);
    __real_glFinish();
}

int __wrap_rename(const char *from, const char *to)
{
    static int calls = 0;
    at_call("rename", &calls);
    return __real_rename(from, to);
}
}
