// The piano, drum kit and crowd sections drawn in a real window: how many
// triangles each section sends, their random draws, and that one demo time
// always gives one picture.
#include "support/gl_window.h"

#include "data.h"
#include "mesh.h"
#include "sys.h"
#include "scene/draw.h"
#include "scene/drum_kit.h"
#include "scene/note_tables.h"
#include "scene/scene.h"
#include "scene/sections.h"
#include "scene/tables.h"

#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

class Sections : public GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        for (mesh *m : {&mesh_white_key_a, &mesh_white_key_b, &mesh_white_key_c,
                        &mesh_black_key_a, &mesh_black_key_b, &mesh_note_ball,
                        &mesh_jumper_pink, &mesh_jumper_white})
            mesh_compute_normals(m);
    }

    void SetUp() override
    {
        GlTest::SetUp();
        saved_time = demo_time;
    }
    void TearDown() override
    {
        demo_time = saved_time;
        GlTest::TearDown();
    }

    // A camera that sees the section around `target` from `eye`.
    static void look(vec3 eye, vec3 target)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60, (double)screen_width / screen_height, 1, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 1, 0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    static void look_at_piano() { look(vec3(90, 25, 10), piano_placement.position); }
    static void look_at_crowd() { look(vec3(-55, 30, 40), vec3(-55, 0, -9)); }

    // The triangles a section sends to GL.
    static GLuint triangles_of(void (*section)())
    {
        GLuint query = 0, count = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        section();
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
        glDeleteQueries(1, &query);
        return count;
    }

    static std::vector<rgba8> frame()
    {
        std::vector<rgba8> pixels((size_t)screen_width * screen_height);
        glReadPixels(0, 0, screen_width, screen_height, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        return pixels;
    }

    float saved_time;
};

TEST_F(Sections, EachSectionDrawsItsMeshesOncePerItem)
{
    look_at_piano();
    demo_time = 50;
    size_t balls = note_table_length(note_table_piano);
    EXPECT_EQ(triangles_of(draw_keyboard),
              (50 + 35) * mesh_white_key_a.triangle_count + balls * mesh_note_ball.triangle_count);
    EXPECT_EQ(triangles_of(draw_drum_kit),
              5 * mesh_drum.triangle_count + 2 * mesh_cymbal.triangle_count);
    EXPECT_EQ(triangles_of(draw_crowd),
              note_table_length(note_table_jumpers) *
                  (mesh_jumper_pink.triangle_count + mesh_jumper_white.triangle_count));
}

TEST_F(Sections, KeyboardDrawsExactly85RandomNumbers)
{
    look_at_piano();
    draw_keyboard();
    int next = rand();
    srand(0);
    for (int i = 0; i < 85; i++)
        rand();
    EXPECT_EQ(next, rand());
}

TEST_F(Sections, OneDemoTimeGivesOnePicture)
{
    struct view {
        void (*place_camera)();
        void (*section)();
        float time;
    } views[] = {
        {look_at_piano, draw_keyboard, 55.1f},  // keys pressed, balls in the air
        {look_at_crowd, draw_crowd, 30.0f},     // jumpers in the air
        {look_at_piano, draw_drum_kit, 64.3f},  // first drum hits flashing
    };
    for (const view &v : views) {
        demo_time = v.time;
        v.place_camera();
        v.section();
        std::vector<rgba8> first = frame();

        // Other code drawing from the generator in between changes nothing.
        for (int i = 0; i < 17; i++)
            rand();
        v.place_camera();
        v.section();
        EXPECT_TRUE(first == frame()) << "section at " << v.time;

        size_t lit = 0;
        for (const rgba8 &p : first)
            lit += p.r + p.g + p.b > 0;
        EXPECT_GT(lit, 1000u) << "the section is in view at " << v.time;
    }
}

TEST_F(Sections, DrumsFlashRedOnTheirHits)
{
    // Seen from straight above, the snare (note 40) at its hit and 0.3 s later.
    const drum_piece &snare = drum_pieces[3];
    float hit = -1;
    for (const note_event *e = note_table_drums; e->channel >= 0; e++)
        if (e->note == 40) {
            hit = e->time;
            break;
        }
    ASSERT_GT(hit, 0);
    auto centre_colour = [&](float t) {
        demo_time = t;
        look(snare.position + vec3(0, 6, 0.01f), snare.position);
        draw_drum_kit();
        return gl_pixel(screen_width / 2, screen_height / 2);
    };
    rgba8 flashing = centre_colour(hit + 0.01f);
    rgba8 resting = centre_colour(hit + 0.3f);
    EXPECT_GT(flashing.r, 2 * flashing.g) << flashing;
    EXPECT_NEAR(resting.r, resting.g, 2) << resting;
}

TEST_F(Sections, DrumsShowTheirFormWithoutNormals)
{
    // A tom seen level from its side, at rest, with the scene program: the
    // kit marks its meshes' missing normals with the zero normal, and the
    // program lights them by their shape, so the shell turns from light to
    // shade across the window.
    const drum_piece &tom = drum_pieces[0];
    GLuint program = shader_load_program("data/simple.v.glsl", "data/rimlight.f.glsl");
    demo_time = 10.0f;
    look(tom.position + vec3(0, 0.3f, 3.5f), tom.position);
    glNormal3f(0, 0, 1);
    glUseProgram(program);
    draw_drum_kit();
    glUseProgram(0);
    std::array<GLfloat, 4> normal = gl_get_float4(GL_CURRENT_NORMAL);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[1], 0.0f);
    EXPECT_EQ(normal[2], 0.0f);

    int darkest = 255, lightest = 0, covered = 0;
    int y = screen_height / 2;
    for (int x = 0; x < screen_width; x++) {
        rgba8 c = gl_pixel(x, y);
        if (c.r == 0 && c.g == 0 && c.b == 0)
            continue;  // the clear colour
        covered++;
        darkest = std::min<int>(darkest, c.g);
        lightest = std::max<int>(lightest, c.g);
    }
    ASSERT_GT(covered, 100) << "the tom should cross the middle row";
    EXPECT_GT(lightest - darkest, 60) << "from " << darkest << " to " << lightest;
    glDeleteProgram(program);
}

}  // namespace
