// Step timing and the wrappers the linker puts in front of start-up's calls:
// each __wrap_X times __real_X into a step.
//
// Depends on: the demo library's start-up functions, the base clock.
// Threads: main thread only.
#include "probe.h"

#include "base/system.h"

#include <GL/gl.h>
#include <pnglite.h>
#include <sys/resource.h>

#include <cstring>

// Steps stay in the order they were first seen. A later span with the same name at the same depth
// adds to the existing entry and makes no new one.
std::vector<probe_step> probe_steps;
// This is the top of a stack of open spans, linked through outer. Each span pushes itself when
// built and pops itself when destroyed, so spans must end in the reverse order they began, as
// automatic locals do.
static probe_span *innermost = nullptr;

int64_t probe_faults()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

const char *probe_open_step() { return innermost ? innermost->name : ""; }

static int open_depth()
{
    // Only named spans count, so a span with a null name adds no level. A step opened inside one
    // is recorded at the depth of the nearest named span around it.
    int depth = 0;
    for (probe_span *s = innermost; s; s = s->outer)
        if (s->name)
            depth++;
    return depth;
}

probe_span::probe_span(const char *step) : name(step), outer(innermost)
{
    innermost = this;
    // Faults are read before the clock starts, and in the destructor the clock stops before faults
    // are read again, so neither getrusage call falls inside the timed interval.
    start_faults = probe_faults();
    start_us = clock_now_us();
}

probe_span::~probe_span()
{
    int64_t us = clock_now_us() - start_us;
    int64_t faults = probe_faults() - start_faults;
    // The span pops itself before open_depth runs, so only the spans around it are counted. A step
    // with nothing open around it gets depth 0, and one inside "post-process" gets depth 1.
    innermost = outer;
    if (!name)
        return;
    int depth = open_depth();
    // Entries are matched by name and depth. The name is compared by content, through
    // std::string's operator==.
    for (probe_step &step : probe_steps)
        if (step.name == name && step.depth == depth) {
            step.calls++;
            step.us += us;
            step.faults += faults;
            return;
        }
    probe_steps.push_back({name, depth, 1, us, faults});
}

// Only the innermost open span is checked, not the spans further out.
static bool inside(const char *step) { return strcmp(probe_open_step(), step) == 0; }

struct mesh;

extern "C" {

// These names are resolved by the linker's --wrap to the original functions. They keep their
// mangled C++ names and are declared extern "C" so that those names stay unchanged.
int32_t __real__Z8gfx_openv();
int __real__Z16gfx_load_texturePKc(const char *path);
int __real_png_get_data(png_t *png, unsigned char *data);
GLint __real_gluBuild2DMipmaps(GLenum target, GLint internal, GLsizei width, GLsizei height,
                               GLenum format, GLenum type, const void *data);
uint32_t __real__Z19shader_load_programPKcS0_(const char *vertex, const char *fragment);
void __real__Z20mesh_compute_normalsP4mesh(mesh *m);
void __real__Z9ssao_initv();
void __real__Z17ssao_load_shadersv();
int32_t __real__Z8snd_loadPKc(const char *path);
int __real__Z8snd_initv();
void __real__Z10pass_scenev();
void __real__Z9pass_ssaov();
void __real__Z10pass_paperv();
void __real__Z12pass_fade_inv();
int32_t __real__Z8gfx_swapv();

int32_t __wrap__Z8gfx_openv()
{
    // The span covers the whole real call, so its time includes any wrapped calls made inside it,
    // and those are recorded one level deeper as well.
    probe_span span("window");
    return __real__Z8gfx_openv();
}

int __wrap__Z16gfx_load_texturePKc(const char *path)
{
    probe_span span("pictures");
    return __real__Z16gfx_load_texturePKc(path);
}

int __wrap_png_get_data(png_t *png, unsigned char *data)
{
    probe_span span("png decode");
    return __real_png_get_data(png, data);
}

GLint __wrap_gluBuild2DMipmaps(GLenum target, GLint internal, GLsizei width, GLsizei height,
                               GLenum format, GLenum type, const void *data)
{
    probe_span span("mipmaps");
    return __real_gluBuild2DMipmaps(target, internal, width, height, format, type, data);
}

// The post-process's programs are timed as theirs, not as the scene's.
uint32_t __wrap__Z19shader_load_programPKcS0_(const char *vertex, const char *fragment)
{
    // If any span is open, for example "programs" inside "post-process", the null name records
    // nothing and the time stays with that step. Only loads made with nothing open are recorded as
    // "scene program".
    probe_span span(innermost ? nullptr : "scene program");
    return __real__Z19shader_load_programPKcS0_(vertex, fragment);
}

void __wrap__Z20mesh_compute_normalsP4mesh(mesh *m)
{
    probe_span span("normals");
    __real__Z20mesh_compute_normalsP4mesh(m);
}

void __wrap__Z9ssao_initv()
{
    probe_span span("post-process");
    __real__Z9ssao_initv();
}

void __wrap__Z17ssao_load_shadersv()
{
    // When "post-process" is the innermost span, this step becomes "programs" at depth 1. Any
    // other call, such as one made after start-up, is recorded as "rebuild".
    probe_span span(inside("post-process") ? "programs" : "rebuild");
    __real__Z17ssao_load_shadersv();
}

int32_t __wrap__Z8snd_loadPKc(const char *path)
{
    probe_span span("music decode");
    return __real__Z8snd_loadPKc(path);
}

int __wrap__Z8snd_initv()
{
    probe_span span("audio device");
    return __real__Z8snd_initv();
}

// The first frame's passes (reached through the pass table) and its present,
// which waits for the renderer's threads to finish the frame.
void __wrap__Z10pass_scenev()
{
    probe_span span("scene pass");
    __real__Z10pass_scenev();
}

void __wrap__Z9pass_ssaov()
{
    probe_span span("post-process pass");
    __real__Z9pass_ssaov();
}

void __wrap__Z10pass_paperv()
{
    probe_span span("paper pass");
    __real__Z10pass_paperv();
}

void __wrap__Z12pass_fade_inv()
{
    probe_span span("fade-in pass");
    __real__Z12pass_fade_inv();
}

int32_t __wrap__Z8gfx_swapv()
{
    probe_span span("present");
    return __real__Z8gfx_swapv();
}

}  // extern "C"
