// Opening the window: each case opens (or fails to open) its own window in a
// child process, since a process opens the window once and cannot close it.
#include "support/child.h"
#include "support/gl_window.h"
#include "support/support.h"

#include "base/system.h"
#include "sys.h"

#include <SDL/SDL.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// The defaults give a 1280 x 720 windowed window with no multisampling or sync, the values the
// defaults test expects back.
struct window_options {
    int32_t width = 1280, height = 720, fsaa = 0, fullscreen = 0, vsync = 0;
};

// Parsed from the child's name=value output, with the child's exit code added under "exit".
typedef std::map<std::string, std::string> facts;

std::string sdl_attribute(SDL_GLattr attribute)
{
    // The -1 start and "unknown" on a failed query keep a query SDL refused apart from a real
    // value of 0.
    int value = -1;
    return SDL_GL_GetAttribute(attribute, &value) == 0 ? std::to_string(value) : "unknown";
}

// Matrix values as space-separated text, in the same format as the array overload below, so the
// two compare as plain strings.
std::string matrix_text(GLenum name)
{
    std::ostringstream out;
    for (float v : gl_get_matrix(name))
        out << v << ' ';
    return out.str();
}

// What a child sees after gfx_open with the options, as name=value lines.
facts open_in_child(const window_options &options,
                    const std::map<std::string, std::string> &environment = {})
{
    child_result child = run_in_child([&]() {
        // The environment and the screen_ globals are set inside the child before gfx_open, so SDL
        // reads them there and the test process keeps its own.
        for (auto &variable : environment)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        log_capture_install();
        screen_width = options.width;
        screen_height = options.height;
        screen_fsaa = options.fsaa;
        screen_fullscreen = options.fullscreen;
        screen_vsync = options.vsync;
        std::ostringstream out;
        out << "result=" << gfx_open() << '\n';
        out << "log=";
        // Log lines are joined with ';' and their time stripped, so no log gives "" and one line
        // gives exactly one ';'.
        for (auto &line : log_capture_lines())
            out << log_without_time(line) << ';';
        out << '\n';
        // Read before the surface check, so it is reported even when setting the mode failed.
        out << "mouse_motion=" << int(SDL_EventState(SDL_MOUSEMOTION, SDL_QUERY)) << '\n';
        SDL_Surface *surface = SDL_GetVideoSurface();
        // SDL has no video surface when no mode was set; none of the keys below are then printed,
        // and a missing "size" is how the failure tests tell there is no window.
        if (surface) {
            out << "size=" << surface->w << 'x' << surface->h << '\n';
            out << "opengl=" << ((surface->flags & SDL_OPENGL) != 0) << '\n';
            out << "fullscreen=" << ((surface->flags & SDL_FULLSCREEN) != 0) << '\n';
            char *title = nullptr, *icon = nullptr;
            SDL_WM_GetCaption(&title, &icon);
            out << "caption=" << (title ? title : "") << '/' << (icon ? icon : "") << '\n';
            out << "double_buffer=" << sdl_attribute(SDL_GL_DOUBLEBUFFER) << '\n';
            out << "multisample_buffers=" << sdl_attribute(SDL_GL_MULTISAMPLEBUFFERS) << '\n';
            out << "multisample_samples=" << sdl_attribute(SDL_GL_MULTISAMPLESAMPLES) << '\n';
            out << "depth_bits=" << gl_get_int(GL_DEPTH_BITS) << '\n';
            out << "projection=" << matrix_text(GL_PROJECTION_MATRIX) << '\n';
            out << "modelview=" << matrix_text(GL_MODELVIEW_MATRIX) << '\n';
            out << "matrix_mode=" << gl_get_int(GL_MATRIX_MODE) << '\n';
            out << "depth_test=" << int(glIsEnabled(GL_DEPTH_TEST)) << '\n';
            out << "cull_face=" << int(glIsEnabled(GL_CULL_FACE)) << '\n';
            out << "blend=" << int(glIsEnabled(GL_BLEND)) << ' ' << gl_get_int(GL_BLEND_SRC)
                << ' ' << gl_get_int(GL_BLEND_DST) << '\n';
            auto colour = gl_get_float4(GL_CURRENT_COLOR);
            out << "colour=" << colour[0] << ' ' << colour[1] << ' ' << colour[2] << ' '
                << colour[3] << '\n';
            out << "texture_2d=" << int(glIsEnabled(GL_TEXTURE_2D)) << '\n';
            out << "program=" << gl_get_int(GL_CURRENT_PROGRAM) << '\n';
            out << "active_texture=" << gl_get_int(GL_ACTIVE_TEXTURE) << '\n';
            // Any GL error left pending after gfx_open and the queries above; the defaults test
            // expects 0.
            out << "gl_error=" << gl_take_error() << '\n';
        }
        return out.str();
    });
    facts result;
    std::istringstream lines(child.output);
    // Lines without '=' are skipped; the value is everything after the first '=', and a repeated
    // name keeps its last value.
    for (std::string line; std::getline(lines, line);) {
        size_t equals = line.find('=');
        if (equals != std::string::npos)
            result[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // Set after parsing, so it overrides any "exit" line the child may have printed.
    result["exit"] = std::to_string(child.exit_code);
    return result;
}

// Formats expected matrices the same way as the child formats GL's, so equal floats give equal
// text.
std::string matrix_text(const float (&m)[16])
{
    std::ostringstream out;
    for (float v : m)
        out << v << ' ';
    return out.str();
}

} // namespace

TEST(GfxOpen, DefaultOptionsGiveTheDefaultWindowAndState)
{
    facts f = open_in_child(window_options());
    EXPECT_EQ(f["exit"], "0");
    EXPECT_EQ(f["result"], "0");
    EXPECT_EQ(f["log"], "");
    EXPECT_EQ(f["size"], "1280x720");
    EXPECT_EQ(f["opengl"], "1");
    EXPECT_EQ(f["fullscreen"], "0");
    EXPECT_EQ(f["caption"], "tesmira/tesmira");
    EXPECT_EQ(f["double_buffer"], "1");
    EXPECT_EQ(f["multisample_buffers"], "0");
    EXPECT_EQ(f["mouse_motion"], std::to_string(SDL_ENABLE));
    EXPECT_NE(f["depth_bits"], "0") << "the post-process reads the window's depth buffer";

    // glOrtho(0, 1280, 720, 0, 1, 10) and a translation by -5 on z.
    const float ortho[16] = {2.0f / 1280, 0, 0, 0, 0, -2.0f / 720, 0, 0,
                             0, 0, -2.0f / 9, 0, -1, 1, -11.0f / 9, 1};
    // The -5 z translation sits in element 14; with near 1 and far 10, eye-space z runs from -1 to
    // -10, so drawing at z = 0 lands inside that range.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    EXPECT_EQ(f["projection"], matrix_text(ortho));
    EXPECT_EQ(f["modelview"], matrix_text(moved));
    EXPECT_EQ(f["matrix_mode"], std::to_string(GL_MODELVIEW));
    EXPECT_EQ(f["depth_test"], "0");
    EXPECT_EQ(f["cull_face"], "0");
    EXPECT_EQ(f["blend"], "1 " + std::to_string(GL_SRC_ALPHA) + " " +
                              std::to_string(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(f["colour"], "1 1 1 1");
    EXPECT_EQ(f["texture_2d"], "0");
    EXPECT_EQ(f["program"], "0");
    EXPECT_EQ(f["active_texture"], std::to_string(GL_TEXTURE0));
    EXPECT_EQ(f["gl_error"], "0");
}

TEST(GfxOpen, MultisamplingAndFullscreenAreAskedForAsTheOptionsSay)
{
    window_options multisampled;
    multisampled.fsaa = 4;
    facts f = open_in_child(multisampled);
    EXPECT_EQ(f["result"], "0");
    EXPECT_EQ(f["multisample_buffers"], "1");
    EXPECT_EQ(f["multisample_samples"], "4");

    window_options full;
    // Each option set opens in a fresh child, since a process opens the window only once.
    full.fullscreen = 7;  // any non-zero value
    f = open_in_child(full);
    EXPECT_EQ(f["result"], "0");
    EXPECT_EQ(f["fullscreen"], "1");

    // Swap control cannot be read back from SDL here; asking for it must not
    // stop the window from opening.
    window_options synced;
    synced.vsync = 2;
    synced.width = 320;
    synced.height = 200;
    f = open_in_child(synced);
    EXPECT_EQ(f["result"], "0");
    EXPECT_EQ(f["size"], "320x200");
}

TEST(GfxOpen, FailuresAreLoggedAndReturnedBeforeAnyGlCall)
{
    struct failure_case {
        const char *what;
        window_options options;
        std::map<std::string, std::string> environment;
        const char *result;
        const char *log;
    };
    window_options too_many_samples;
    // 16 samples is expected to find no matching visual on this display, so setting the mode
    // fails.
    too_many_samples.fsaa = 16;
    const failure_case cases[] = {
        {"no display", window_options(), {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", ":4095"}},
         "-46", "[gfx]: unable to init SDL: No available video device;"},
        {"no OpenGL", window_options(), {{"SDL_VIDEODRIVER", "dummy"}}, "-99",
         "[gfx]: unable to set video mode: OpenGL not available;"},
        {"no such visual", too_many_samples, {}, "-99",
         "[gfx]: unable to set video mode: Couldn't find matching GLX visual;"},
    };
    for (const failure_case &c : cases) {
        SCOPED_TRACE(c.what);
        facts f = open_in_child(c.options, c.environment);
        // An exit code of 0 shows the child ran to completion and printed its facts despite the
        // refusal.
        EXPECT_EQ(f["exit"], "0");
        EXPECT_EQ(f["result"], c.result);
        EXPECT_EQ(f["log"], c.log);
        EXPECT_EQ(f.count("size"), 0u) << "no window";
    }
}

TEST(GfxOpen, SizePastTheContextsLimitsIsRefusedWithALine)
{
    // X takes a window 16385 pixels high; the software renderer's textures
    // and viewports stop at 16384.
    window_options tall;
    tall.width = 1;
    tall.height = 16385;
    facts f = open_in_child(tall);
    EXPECT_EQ(f["exit"], "0");
    EXPECT_EQ(f["result"], "-99");
    // rfind with position 0 tests only whether the log starts with the prefix, since the limits
    // that follow it depend on the renderer.
    EXPECT_EQ(f["log"].rfind("[gfx]: window size 1 x 16385 is past this GL's limits: textures up to ", 0), 0u)
        << f["log"];
    // Exactly one ';' means the refusal wrote one log line.
    EXPECT_EQ(std::count(f["log"].begin(), f["log"].end(), ';'), 1) << "one line";

    // SDL 1.2 keeps a row's bytes in 16 bits: on this 24-bit display (4 bytes
    // a pixel) it takes a width of 16383 and refuses 16384 itself, with its
    // own line.
    struct side_case {
        int32_t width, height;
        const char *result, *size, *log;
    };
    const side_case sides[] = {
        {1, 16384, "0", "1x16384", ""},
        {16383, 1, "0", "16383x1", ""},
        {16384, 1, "-99", "", "[gfx]: unable to set video mode: A scanline is too wide;"},
    };
    for (const side_case &c : sides) {
        window_options side;
        side.width = c.width;
        side.height = c.height;
        f = open_in_child(side);
        EXPECT_EQ(f["result"], c.result) << c.width << "x" << c.height;
        EXPECT_EQ(f["size"], c.size);
        EXPECT_EQ(f["log"], c.log);
    }
}

TEST(GfxOpen, RefusedModeLeavesMouseMotionIgnored)
{
    // The dummy driver refuses an OpenGL mode, as in the failure test, and mouse motion is
    // expected to stay ignored after the refusal.
    facts f = open_in_child(window_options(), {{"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(f["result"], "-99");
    EXPECT_EQ(f["mouse_motion"], std::to_string(SDL_IGNORE));
}
