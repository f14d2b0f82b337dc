// The title pass in windows of three shapes, each opened in a child process of
// its own (a process opens one window): 16:9, square and portrait.
#include "support/child.h"
#include "support/gl_window.h"

#include "scene/scene.h"
#include "sys.h"

#include <GL/glext.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A 4 x 4 title picture, rows top first: red on the left and magenta on the
// right, then green, then fully transparent, then blue.
GLuint make_title_picture()
{
    const uint8_t red[4] = {255, 0, 0, 255}, magenta[4] = {255, 0, 255, 255},
                  green[4] = {0, 255, 0, 255}, clear[4] = {255, 255, 255, 0}, blue[4] = {0, 0, 255, 255};
    const uint8_t *rows[4][4] = {{red, red, magenta, magenta},
                                 {green, green, green, green},
                                 {clear, clear, clear, clear},
                                 {blue, blue, blue, blue}};
    std::vector<uint8_t> texels;
    for (auto &row : rows)
        for (const uint8_t *texel : row)
            texels.insert(texels.end(), texel, texel + 4);
    return gl_nearest_texture(4, 4, GL_RGBA, texels.data());
}

struct probe {
    int x, y;
};

// Opens a width x height window in a child, runs the title pass with the
// test picture (or texture 0) and reports the colours at the probes and the
// state the pass left, one item per line.
std::vector<std::string> title_in_window(int width, int height, const std::vector<probe> &probes,
                                         bool picture = true)
{
    child_result result = run_in_child([&]() -> std::string {
        screen_width = width;
        screen_height = height;
        aspect_ratio = (float)width / (float)height;
        if (gl_window_open() != 0)
            return "no window";
        title_texture = picture ? (int32_t)make_title_picture() : 0;
        glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
        glBlendFunc(GL_ONE, GL_ONE);
        pass_title();
        std::ostringstream out;
        for (const probe &p : probes)
            out << gl_pixel(p.x, p.y) << "\n";
        out << "texturing " << (glIsEnabled(GL_TEXTURE_2D) ? "on" : "off") << "\n"
            << "bound " << (gl_get_int(GL_TEXTURE_BINDING_2D) == title_texture ? "title" : "other") << "\n"
            << "blend " << gl_get_int(GL_BLEND_SRC) << " " << gl_get_int(GL_BLEND_DST) << "\n"
            << "colour " << gl_get_float4(GL_CURRENT_COLOR)[0] << " " << gl_get_float4(GL_CURRENT_COLOR)[3] << "\n"
            << "depth test " << (glIsEnabled(GL_DEPTH_TEST) ? "on" : "off") << "\n"
            << "error " << gl_take_error() << "\n";
        return out.str();
    });
    std::vector<std::string> lines;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(result.exit_code, 0);
    return lines;
}

const char *const RED = "rgba(255, 0, 0, 255)", *const MAGENTA = "rgba(255, 0, 255, 255)",
                  *const GREEN = "rgba(0, 255, 0, 255)", *const BLUE = "rgba(0, 0, 255, 255)",
                  *const WHITE = "rgba(255, 255, 255, 255)";
// The clear colour (30, 28, 24) / 256, in 8 bits.
const char *const CLEAR = "rgba(30, 28, 24, 255)";

void expect_title_state(const std::vector<std::string> &lines, size_t probes)
{
    ASSERT_EQ(lines.size(), probes + 6);
    EXPECT_EQ(lines[probes], "texturing off");
    EXPECT_EQ(lines[probes + 1], "bound title");
    EXPECT_EQ(lines[probes + 2], "blend 770 771");  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    EXPECT_EQ(lines[probes + 3], "colour 1 1");
    EXPECT_EQ(lines[probes + 4], "depth test off");
    EXPECT_EQ(lines[probes + 5], "error 0");
}

}  // namespace

TEST(PassTitle, WideWindowShowsTheMiddleOfTheSquareUpright)
{
    // 1280 x 720: the 1280-pixel square reaches from y = -280 to 1000, a
    // picture row per 320 pixels, so the middle 56.25 % shows.
    std::vector<std::string> lines =
        title_in_window(1280, 720, {{10, 20}, {1270, 20}, {640, 45}, {640, 355}, {640, 500}, {640, 700}});
    expect_title_state(lines, 6);
    const char *expected[] = {RED, MAGENTA, GREEN, GREEN, CLEAR, BLUE};
    for (size_t i = 0; i < 6 && i < lines.size(); i++)
        EXPECT_EQ(lines[i], expected[i]) << "probe " << i;
}

TEST(PassTitle, SquareWindowShowsTheWholePicture)
{
    std::vector<std::string> lines = title_in_window(512, 512, {{5, 2}, {506, 125}, {256, 130}, {256, 320}, {256, 509}});
    expect_title_state(lines, 5);
    const char *expected[] = {RED, MAGENTA, GREEN, CLEAR, BLUE};
    for (size_t i = 0; i < 5 && i < lines.size(); i++)
        EXPECT_EQ(lines[i], expected[i]) << "probe " << i;
}

TEST(PassTitle, TallWindowShowsBandsOfTheClearColourAboveAndBelow)
{
    // 360 x 640: the square spans y = 140 to 500.
    std::vector<std::string> lines =
        title_in_window(360, 640, {{180, 0}, {180, 137}, {10, 145}, {180, 275}, {180, 455}, {180, 503}, {180, 639}});
    expect_title_state(lines, 7);
    const char *expected[] = {CLEAR, CLEAR, RED, GREEN, BLUE, CLEAR, CLEAR};
    for (size_t i = 0; i < 7 && i < lines.size(); i++)
        EXPECT_EQ(lines[i], expected[i]) << "probe " << i;
}

TEST(PassTitle, PictureThatFailedToLoadFillsTheSquareWithWhite)
{
    std::vector<std::string> lines = title_in_window(360, 640, {{180, 100}, {180, 320}}, false);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], CLEAR);
    EXPECT_EQ(lines[1], WHITE);
}
