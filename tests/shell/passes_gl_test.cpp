// The frame pass sequence in this binary's real window: what each pass finds,
// what the frame ends with, and which picture the real passes leave on screen
// at the show's boundaries.
#include "support/gl_window.h"

#include "scene/scene.h"
#include "shell/passes.h"
#include "shell/timeline.h"
#include "sys.h"

#include <GL/glext.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// What a recording pass found when it ran.
struct pass_visit {
    // This is the template number of the pass that ran, so the test can tell which steps were
    // skipped.
    int pass;
    // Both matrices are read as the pass starts, to be compared with the standard 2D state.
    std::array<GLfloat, 16> projection, modelview;
    bool depth_test;
    // title_texture as the pass found it, which shows whether the step's title_source was copied
    // in before the call.
    int32_t title;
    std::array<GLfloat, 4> colour;
    GLint program;
};

// recording_pass fills this and PassesGl::SetUp clears it, so each test sees only its own frame's
// visits.
std::vector<pass_visit> visits;

// Records what it finds, then leaves a mess behind for the next step.
template <int N> void recording_pass()
{
    // The state is read before the changes below are made, so each visit shows what the sequence
    // set up for it.
    visits.push_back({N, gl_get_matrix(GL_PROJECTION_MATRIX), gl_get_matrix(GL_MODELVIEW_MATRIX),
                      (bool)glIsEnabled(GL_DEPTH_TEST), title_texture,
                      gl_get_float4(GL_CURRENT_COLOR), gl_get_int(GL_CURRENT_PROGRAM)});
    // This pass changes both matrices, leaves the matrix mode on GL_TEXTURE, turns on the depth
    // test and sets a colour. The next pass then finds the standard state only if the sequence
    // restores it between steps.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 0, 1, 0);
    glMatrixMode(GL_TEXTURE);
    glEnable(GL_DEPTH_TEST);
    glColor4f(0, 0, 1, 0.5f);
}

// The standard 2D state for a window of width x height.
void expect_standard_2d(const std::array<GLfloat, 16> &projection,
                        const std::array<GLfloat, 16> &modelview, bool depth_test, int width,
                        int height)
{
    // This is glOrtho over the window with y flipped, near 1 and far 10. For 1280x720, element 0
    // is 2/1280 and element 5 is -2/720. Elements 10 and 14 are -2/9 and -11/9, from far minus
    // near being 9 and far plus near being 11.
    EXPECT_FLOAT_EQ(projection[0], 2.0f / width);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / height);
    EXPECT_FLOAT_EQ(projection[10], -2.0f / 9);
    EXPECT_FLOAT_EQ(projection[12], -1.0f);
    EXPECT_FLOAT_EQ(projection[13], 1.0f);
    EXPECT_FLOAT_EQ(projection[14], -11.0f / 9);
    // This is a column-major identity matrix with a z translation of -5 in element 14.
    const std::array<GLfloat, 16> translate = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    EXPECT_EQ(modelview, translate);
    EXPECT_FALSE(depth_test);
}

class PassesGl : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        visits.clear();
    }
};

}  // namespace

TEST_F(PassesGl, EveryPassFindsTheStandard2dStateAndItsTitleStore)
{
    const int32_t first = 101, second = 202;
    const pass_step steps[] = {
        {recording_pass<1>, 0.0f, 10.0f, nullptr},
        {recording_pass<2>, 0.0f, 10.0f, &first},
        {recording_pass<3>, 20.0f, 30.0f, nullptr},  // outside: skipped, state still set
        {recording_pass<4>, 0.0f, 10.0f, &second},
    };
    // title_texture starts at -1, so the first visit shows that a step with a null source leaves
    // it unchanged.
    title_texture = -1;
    demo_time = 5.0f;
    glUseProgram(0);
    glColor4f(1, 0, 0, 1);
    frame_run_steps(steps, 4);

    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[0].pass, 1);
    EXPECT_EQ(visits[1].pass, 2);
    EXPECT_EQ(visits[2].pass, 4);
    EXPECT_EQ(visits[0].title, -1);
    EXPECT_EQ(visits[1].title, first);
    EXPECT_EQ(visits[2].title, second);
    // The GL reset runs once, before the first pass only.
    EXPECT_EQ(visits[0].colour, (std::array<GLfloat, 4>{1, 1, 1, 1}));
    // The second pass finds the blue half-alpha colour the first one left. So the colour is not
    // reset between steps, unlike the matrices and the depth test.
    EXPECT_EQ(visits[1].colour, (std::array<GLfloat, 4>{0, 0, 1, 0.5f}));
    for (const pass_visit &visit : visits)
        expect_standard_2d(visit.projection, visit.modelview, visit.depth_test, 1280, 720);

    // The frame ends in the standard 2D state, with the matrix mode modelview.
    expect_standard_2d(gl_get_matrix(GL_PROJECTION_MATRIX), gl_get_matrix(GL_MODELVIEW_MATRIX),
                       glIsEnabled(GL_DEPTH_TEST), 1280, 720);
    EXPECT_EQ(gl_get_int(GL_MATRIX_MODE), GL_MODELVIEW);
    // After the last pass the matrices are restored again, but the colour stays as that pass left
    // it.
    EXPECT_EQ(gl_get_float4(GL_CURRENT_COLOR), (std::array<GLfloat, 4>{0, 0, 1, 0.5f}));
}

TEST_F(PassesGl, Standard2dStateFollowsTheWindowSize)
{
    const pass_step steps[] = {{recording_pass<1>, 0.0f, 10.0f, nullptr}};
    // A demo time of 1 lies inside the step's range of 0 to 10, so the pass runs.
    demo_time = 1.0f;
    screen_width = 800;
    screen_height = 600;
    frame_run_steps(steps, 1);
    // The globals are restored before any assertion. A failing ASSERT returns early, and this way
    // it cannot leave the 800x600 size for later tests.
    screen_width = 1280;
    screen_height = 720;
    ASSERT_EQ(visits.size(), 1u);
    expect_standard_2d(visits[0].projection, visits[0].modelview, visits[0].depth_test, 800, 600);
}

TEST_F(PassesGl, NoPassRunsOutsideTheShowButTheStateIsStillSet)
{
    // -0.5 is before every step, and the float just above 1000000 is past the last step's end. No
    // pass draws at either time, so the blue clear stays at the centre.
    for (float t : {-0.5f, std::nextafter(1000000.0f, INFINITY)}) {
        demo_time = t;
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(0);
        glColor4f(1, 0, 0, 1);
        // -1 selects the full show sequence.
        frame_run_passes(-1);
        EXPECT_EQ(gl_pixel(640, 360), (rgba8{0, 0, 255, 255})) << t;
        EXPECT_EQ(gl_get_float4(GL_CURRENT_COLOR), (std::array<GLfloat, 4>{1, 1, 1, 1}));
        expect_standard_2d(gl_get_matrix(GL_PROJECTION_MATRIX), gl_get_matrix(GL_MODELVIEW_MATRIX),
                           glIsEnabled(GL_DEPTH_TEST), 1280, 720);
    }
}

namespace {

// The real passes, with the scene's resources loaded and a solid colour in
// each title slot.
class ShowPassesGl : public GlTest {
protected:
    // Two 4x4 textures, one red and one green, made once for the whole suite and kept across its
    // tests.
    static GLuint solid[2];

    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        scene_load_resources();
        const rgba8 colours[2] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
        for (int i = 0; i < 2; i++)
            solid[i] = gl_nearest_texture(std::vector<rgba8>(16, colours[i]), 4, 4);
    }

    void SetUp() override
    {
        GlTest::SetUp();
        // Each test points the title slots at the solid textures, so a title pass fills the centre
        // with a known colour.
        title_texture_1 = (int32_t)solid[0];
        title_texture_2 = (int32_t)solid[1];
        free_camera.enabled = false;
    }

    // The frame's centre after one frame of the sequence at demo time t.
    static rgba8 centre_at(float t, int32_t mode = -1)
    {
        demo_time = t;
        frame_run_passes(mode);
        // Pixel (640, 360) is the centre of the 1280x720 window.
        return gl_pixel(640, 360);
    }
};

GLuint ShowPassesGl::solid[2] = {0, 0};

const rgba8 title_1 = {255, 0, 0, 255}, title_2 = {0, 255, 0, 255}, black_frame = {0, 0, 0, 255};

}  // namespace

TEST_F(ShowPassesGl, TitlePicturesTakeOverAtTheirBounds)
{
    const float start_1 = show_title_1_start, start_2 = show_title_2_start;
    // The title 1 step starts exactly at start_1, so that time already shows title 1. A time just
    // below start_2 still shows it.
    EXPECT_EQ(centre_at(start_1), title_1) << "all scene passes, then title 1";
    EXPECT_EQ(centre_at(std::nextafter(start_1, INFINITY)), title_1);
    EXPECT_EQ(centre_at(std::nextafter(start_2, 0.0f)), title_1);
    EXPECT_EQ(title_texture, title_texture_2) << "both stores are made in every frame";
    EXPECT_EQ(centre_at(start_2), title_2) << "title 1, then title 2 in the same frame";
    EXPECT_EQ(centre_at(1000000.0f), title_2);

    // Just below start_1 only the scene passes run, so the centre is neither title colour.
    rgba8 scene = centre_at(std::nextafter(start_1, 0.0f));
    EXPECT_NE(scene, title_1);
    EXPECT_NE(scene, title_2);
    EXPECT_EQ(centre_at(0.0f), black_frame) << "the fade-in's veil is opaque at 0";
}

TEST_F(ShowPassesGl, SceneOnlyModeDrawsTheSceneLateAndNeverStoresATitle)
{
    title_texture = 12345;
    // Mode 1 runs only the scene step, whose range reaches 100000. At 90 s it still draws the
    // scene, where the full show would show title 2.
    rgba8 late = centre_at(90.0f, 1);
    EXPECT_NE(late, title_2);
    EXPECT_NE(late, black_frame);
    EXPECT_EQ(title_texture, 12345);
    EXPECT_EQ(centre_at(std::nextafter(100000.0f, INFINITY), 1), late) << "nothing drawn over it";

    // Every other mode runs the full show, which gives title 2 at 90 s.
    for (int32_t mode : {-1, 0, 2})
        EXPECT_EQ(centre_at(90.0f, mode), title_2) << mode;
}
