// The 3D scene pass in a real window: its projection and camera, the state it
// leaves, the matrix scopes of its sections, and placement_apply.
#include "support/gl_window.h"
#include "support/support.h"
#include "support/vec3_expect.h"

#include "data.h"
#include "scene/camera.h"
#include "scene/draw.h"
#include "scene/scene.h"
#include "scene/sections.h"
#include "scene/tables.h"

#include <GL/glext.h>
#include <GL/glu.h>

#include <cmath>

namespace {

// Builds scene_program once for the suite; each test saves and restores free_camera and
// aspect_ratio, which it may change, and starts at demo_time 0.
class ScenePass : public GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        // The capture is installed and cleared before the build, so the log holds only what
        // building this program printed.
        log_capture_install();
        log_capture_clear();
        scene_program = shader_load_program("data/simple.v.glsl", "data/rimlight.f.glsl");
    }
    void SetUp() override
    {
        GlTest::SetUp();
        saved_camera = free_camera;
        saved_aspect = aspect_ratio;
        demo_time = 0.0f;
    }
    void TearDown() override
    {
        free_camera = saved_camera;
        aspect_ratio = saved_aspect;
        GlTest::TearDown();
    }
    free_camera_record saved_camera;
    float saved_aspect;
};

// m (column-major) times (v, 1).
vec3 transform(const std::array<GLfloat, 16> &m, vec3 v)
{
    // Applies rotation and scale from the first three columns and the translation from elements 12
    // to 14, with no divide by w; a pure translation by (3, -4, 5) maps the origin to (3, -4, 5).
    return vec3(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12],
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
}

// A free camera that sees nothing: far above the scene, beyond the far plane.
void look_at_the_empty_sky()
{
    free_camera.enabled = true;
    // The far plane is 1000 (the projection test below implies near 1, far 1000), so from 5000
    // units up nothing in the scene is in range.
    free_camera.eye = vec3(0, 5000, 0);
    free_camera.centre = vec3(1, 5000, 0);
}

} // namespace

TEST_F(ScenePass, SceneProgramBuildsWithoutComplaint)
{
    EXPECT_NE(scene_program, 0u);
    GLint linked = 0;
    glGetProgramiv(scene_program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // Any line tagged [shader] during the build fails the test.
    for (const std::string &line : log_capture_lines())
        EXPECT_EQ(line.find("[shader]"), std::string::npos) << line;
}

TEST_F(ScenePass, LeavesNoProgramDepthTestOnAndStacksBalanced)
{
    // Depths before any pass, so each pass below must leave both stacks as it found them.
    GLint modelview_depth = gl_get_int(GL_MODELVIEW_STACK_DEPTH);
    GLint projection_depth = gl_get_int(GL_PROJECTION_STACK_DEPTH);
    // The times include a cut, the one-beat keys near 60, the show's last frame and a time past
    // the end.
    for (float t : {0.0f, 13.0f, 39.685043f, 60.0f, 75.0f, 84.803154f, 90.0f}) {
        SCOPED_TRACE(t);
        demo_time = t;
        pass_scene();
        EXPECT_EQ(gl_get_int(GL_CURRENT_PROGRAM), 0);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(gl_get_int(GL_DEPTH_FUNC), GL_LEQUAL);
        EXPECT_EQ(gl_get_int(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_EQ(gl_get_int(GL_MODELVIEW_STACK_DEPTH), modelview_depth);
        EXPECT_EQ(gl_get_int(GL_PROJECTION_STACK_DEPTH), projection_depth);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    }
}

TEST_F(ScenePass, PerspectiveOfEightyDegreesAtTheAspectRatio)
{
    aspect_ratio = 2.0f;
    pass_scene();
    std::array<GLfloat, 16> p = gl_get_matrix(GL_PROJECTION_MATRIX);
    // f = 1 / tan(40°) for an 80° vertical field; x is f divided by the aspect 2, and -1001/999
    // and -2000/999 are -(far + near)/(far - near) and -2 far near/(far - near) with near 1, far
    // 1000.
    double f = 1.0 / std::tan(40.0 * M_PI / 180.0);
    EXPECT_NEAR(p[0], f / 2.0, 1e-6);
    EXPECT_NEAR(p[5], f, 1e-6);
    EXPECT_NEAR(p[10], -1001.0 / 999.0, 1e-6);
    EXPECT_NEAR(p[14], -2000.0 / 999.0, 1e-6);
    EXPECT_EQ(p[11], -1.0f);
}

TEST_F(ScenePass, KeyframedCameraLooksFromItsEyeAndHandsItToTheFreeCamera)
{
    for (float t : {0.0f, 75.0f, 84.803154f, 100000.0f}) {
        SCOPED_TRACE(t);
        demo_time = t;
        camera_pose pose = camera_keyframed();
        pass_scene();
        // Without a free camera the pass copies the keyframed eye into free_camera.position.
        expect_same(free_camera.position, pose.eye);
        std::array<GLfloat, 16> view = gl_get_matrix(GL_MODELVIEW_MATRIX);
        // Eye at the view origin and centre at (0, 0, -1): the camera looks down -z from the eye,
        // with the centre one unit ahead.
        expect_near(transform(view, pose.eye), vec3(0, 0, 0), 2e-4f);
        expect_near(transform(view, pose.centre), vec3(0, 0, -1), 2e-4f);
    }
    // At 0 the eye is key 0's position itself.
    demo_time = 0.0f;
    pass_scene();
    expect_same(free_camera.position, vec3(78.227432f, 52.801651f, -36.275524f));
}

TEST_F(ScenePass, FreeCameraLooksThroughItsOwnEyeAndKeepsItsPosition)
{
    free_camera.enabled = true;
    // The position differs from the eye, showing that the view comes from eye and centre while
    // position is left alone.
    free_camera.position = vec3(7, 8, 9);
    free_camera.eye = vec3(1, 2, 3);
    free_camera.centre = vec3(1, 2, 4);
    demo_time = 75.0f;
    pass_scene();
    expect_same(free_camera.position, vec3(7, 8, 9));
    std::array<GLfloat, 16> view = gl_get_matrix(GL_MODELVIEW_MATRIX);
    expect_near(transform(view, vec3(1, 2, 3)), vec3(0, 0, 0), 1e-5f);
    expect_near(transform(view, vec3(1, 2, 4)), vec3(0, 0, -1), 1e-5f);
}

TEST_F(ScenePass, UncoveredPixelsShowTheClearColour)
{
    look_at_the_empty_sky();
    pass_scene();
    // The clear colour as 8-bit values: 0.5647059, 0.92156863 and 0.9647059 times 255 give 144,
    // 235 and 246.
    const rgba8 sky = {144, 235, 246, 255};
    EXPECT_EQ(gl_pixel(640, 360), sky);
    EXPECT_EQ(gl_pixel(0, 0), sky);
    EXPECT_EQ(gl_pixel(1279, 719), sky);
    EXPECT_EQ(gl_get_float4(GL_COLOR_CLEAR_VALUE),
              (std::array<GLfloat, 4>{0.5647059f, 0.92156863f, 0.9647059f, 1.0f}));
}

TEST_F(ScenePass, SectionsCloseEveryScopeAndLeaveTheirColour)
{
    struct {
        void (*section)();
        colour_entry last_colour;
    } sections[] = {{draw_scenery, COLOUR_SCENERY_FAR}, {draw_figures, COLOUR_FIGURE_PULSE}};
    demo_time = 0.3f;
    for (auto s : sections) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // A non-identity matrix, so a section that reset the matrix instead of restoring it would
        // show.
        glTranslatef(1, 2, 3);
        std::array<GLfloat, 16> before = gl_get_matrix(GL_MODELVIEW_MATRIX);
        GLint depth = gl_get_int(GL_MODELVIEW_STACK_DEPTH);
        s.section();
        EXPECT_EQ(gl_get_matrix(GL_MODELVIEW_MATRIX), before);
        EXPECT_EQ(gl_get_int(GL_MODELVIEW_STACK_DEPTH), depth);
        const vec3 &c = mesh_colour_table[s.last_colour];
        EXPECT_EQ(gl_get_float4(GL_CURRENT_COLOR), (std::array<GLfloat, 4>{c.x, c.y, c.z, 1.0f}));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    }
}

// Looks at one model point of figure 0 from its side, with the far plane just
// behind the point, and tells whether a figure covers it.
static bool figure_covers(vec3 model_point)
{
    const placement &figure = figure_placements[0];
    // forward and side are where the placement sends model z and x (as the placement_apply test
    // checks), and the model point is scaled by SCENE_MODEL_SCALE times the figure's own scale.
    float yaw = figure.yaw * float(M_PI) / 180.0f;
    vec3 forward(std::sin(yaw), 0, std::cos(yaw)), side(std::cos(yaw), 0, -std::sin(yaw));
    vec3 m = model_point * (SCENE_MODEL_SCALE * figure.scale);
    vec3 probe = figure.position + side * m.x + vec3(0, m.y, 0) + forward * m.z;
    // Eye 6 units out to the side; with near 1 and far 6.5 only geometry up to half a unit behind
    // the probe can cover the middle pixel.
    vec3 eye = probe + side * 6.0f;

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, aspect_ratio, 1.0, 6.5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, probe.x, probe.y, probe.z, 0, 1, 0);
    glEnable(GL_DEPTH_TEST);
    draw_figures();
    rgba8 seen = gl_pixel(640, 360);
    // The clear is black, so any non-zero channel means a figure was drawn there.
    return seen.r || seen.g || seen.b;
}

TEST_F(ScenePass, FigurePartsJumpForwardOnTheBeat)
{
    // In front of the body (its front is at model z 23.7) at the height of the
    // centre part: reached only while the parts stand out on the beat.
    const vec3 ahead(0, 38, 35);
    const vec3 in_body(0, 38, 0);
    struct {
        float t;
        bool covered;
    } frames[] = {
        {0.0f, true},                          // on the beat: shifted 5, stretched 1.75
        {0.2f, true},
        {0.47f, false},                        // all but back at rest
        {0.47244096f, true},                   // the next beat
        {60.0f, false},                        // 0.99999 of a beat
    };
    for (auto f : frames) {
        demo_time = f.t;
        EXPECT_EQ(figure_covers(ahead), f.covered) << f.t;
        EXPECT_TRUE(figure_covers(in_body)) << f.t;
    }
}

TEST_F(ScenePass, MatrixScopePopsAlsoWhenUnwinding)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLint depth = gl_get_int(GL_MODELVIEW_STACK_DEPTH);
    // matrix_scope pushes the modelview on construction; its destructor pops it while the throw
    // unwinds, taking the translation with it.
    try {
        matrix_scope scope;
        EXPECT_EQ(gl_get_int(GL_MODELVIEW_STACK_DEPTH), depth + 1);
        glTranslatef(5, 0, 0);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(gl_get_int(GL_MODELVIEW_STACK_DEPTH), depth);
    EXPECT_EQ(gl_get_matrix(GL_MODELVIEW_MATRIX)[12], 0.0f);
}

class PlacementApply : public GlTest {};

TEST_F(PlacementApply, TranslatesThenScalesThenTurnsAboutUp)
{
    glMatrixMode(GL_MODELVIEW);
    GLint depth = gl_get_int(GL_MODELVIEW_STACK_DEPTH);

    glLoadIdentity();
    placement turn = {vec3(0, 0, 0), 90.0f, 1.0f};
    // Yaw 90 sends model x to (cos 90, 0, -sin 90) = (0, 0, -1) and model z to (sin 90, 0, cos 90)
    // = (1, 0, 0).
    placement_apply(&turn);
    std::array<GLfloat, 16> m = gl_get_matrix(GL_MODELVIEW_MATRIX);
    expect_near(transform(m, vec3(1, 0, 0)), vec3(0, 0, -1), 1e-6f);
    expect_near(transform(m, vec3(0, 0, 1)), vec3(1, 0, 0), 1e-6f);

    glLoadIdentity();
    placement moved = {vec3(3, -4, 5), 0.0f, 1.0f};
    placement_apply(&moved);
    // With no turn and scale 1 the matrix is the identity with the translation in the last column.
    EXPECT_EQ(gl_get_matrix(GL_MODELVIEW_MATRIX),
              (std::array<GLfloat, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -4, 5, 1}));

    // Figure 2: twice the size, turned by its yaw, its position never scaled.
    const placement &figure = figure_placements[2];
    glLoadIdentity();
    placement_apply(&figure);
    m = gl_get_matrix(GL_MODELVIEW_MATRIX);
    float yaw = figure.yaw * float(M_PI) / 180.0f;
    // The model origin lands exactly on the position, so the scale acts after the translation, not
    // on it.
    expect_same(transform(m, vec3(0, 0, 0)), figure.position);
    expect_near(transform(m, vec3(0, 0, 1)),
                figure.position + vec3(std::sin(yaw), 0, std::cos(yaw)) * 2.0f, 1e-5f);
    expect_near(transform(m, vec3(1, 0, 0)),
                figure.position + vec3(std::cos(yaw), 0, -std::sin(yaw)) * 2.0f, 1e-5f);

    // placement_apply changes the current matrix without pushing.
    EXPECT_EQ(gl_get_int(GL_MODELVIEW_STACK_DEPTH), depth);
}
