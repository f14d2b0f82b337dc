// The piano group of the scene pass: keys and note balls.
//
// Owns: black_key_pattern. Nothing survives between frames: ages, layout and
// the keys' shape variants (drawn from rand after srand(0)) are rebuilt from
// demo_time every frame.
// Depends on: the piano note table, note ages, the key and ball meshes, the
// piano placement, demo_time, GL.
// Threads: main thread, inside the scene pass.
#include "scene/piano.h"
#include "scene/sections.h"

#include "mesh.h"
#include "scene/draw.h"
#include "scene/note_ages.h"
#include "scene/scene.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>

// Which white keys of the seven-key cycle, counted from white key 0, have a black key after them.
// It is read through white_index % 7.
const int32_t black_key_pattern[7] = {0, 1, 1, 0, 1, 1, 1};

// sinf of float32 pi: what a key at rest is turned by, in units of 15 degrees.
static const float SIN_PI = -8.742278e-08f;
static const float PI = 3.1415927f;

bool white_key_has_black(int white_index) { return black_key_pattern[white_index % 7] != 0; }

void piano_layout_build(piano_layout *layout)
{
    for (int i = 0; i < WHITE_KEY_COUNT; i++) {
        // White keys sit 0.75 apart from x = -15, so key 49 is at 21.75. Each black key sits 0.5
        // to the right of its white key and slightly behind it.
        layout->white_key_position[i] = vec3((float)(0.75 * i - 15.0), 0, 0);
        layout->black_key_position[i] = layout->white_key_position[i] + vec3(0.5f, 0, -0.05f);
        layout->white_key_number[i] = 0;
        layout->black_key_number[i] = 0;
    }
    // n numbers the keys in playing order: a white key takes n, and its black key, if it has one,
    // takes n + 1.
    int32_t n = 0;
    for (int i = 0; i < WHITE_KEY_COUNT; i++) {
        layout->white_key_number[i] = n;
        layout->note_ball_anchor[n] = layout->white_key_position[i] + vec3(0.36f, 0.28f, 3.2f);
        if (white_key_has_black(i)) {
            layout->black_key_number[i] = n + 1;
            layout->note_ball_anchor[n + 1] =
                layout->black_key_position[i] + vec3(0.36f, 0.48f, 1.5f);
            n += 2;
        } else {
            n += 1;
        }
    }
    // Seven full cycles give 35 black keys, and white key 49 (49 % 7 = 0) has none. So the count
    // is 85, and the anchors in use run from 0 to 84.
    layout->piano_key_count = n;
}

float bounce_arc(float a, float b)
{
    // Peaks at height a where b = sqrt(a). For example, a = 3 and b = 1 give 3 - 0.536 = 2.46.
    float c = (float)((double)b - sqrt((double)a));
    return a - c * c;
}

// Before its note a ball falls along an arc of height 5 and reaches height 0 at d = 0. It then
// bounces once, up to 3, and drops below its anchor after d = 2 sqrt(3), about 3.46.
float note_bounce(float d) { return d < 0 ? bounce_arc(5, -d) : bounce_arc(3, d); }

// t is wrapped once into 0..1, so the third-of-a-turn offsets in hue_colour stay in range for h in
// 0..1.
float hue_channel(float t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return 6 * t;
    if (t + t < 1)
        return 1;
    if (3 * t < 2)
        return (0.6666667f - t) * 6;
    return 0;
}

vec3 hue_colour(float h)
{
    return vec3(hue_channel(h + 0.33333334f), hue_channel(h), hue_channel(h - 0.33333334f));
}

static float fade_towards_white(float v, float f) { return (1 - v) * f + v; }

key_pose white_key_pose(int white_index, float age)
{
    // f runs from 0 at the note to 1 at 1/6 s after it. The tilt peaks at f = 0.5 and the colour
    // fades from the hue to white. For example, age 0.05 gives f = 0.3 and a tilt of about 12.1
    // degrees.
    float f = 6 * age;
    f = f < 0 ? 0 : (f > 1 ? 1 : f);
    float s;
    // Age 0 is draw_keyboard's fill value. A sounded note always has an age above 0, because
    // note_ages_fill takes only events strictly before now. SIN_PI is what sinf gives at f = 1, so
    // an unplayed key looks like a settled one.
    if (age == 0) {  // never sounded: white and at rest
        f = 1;
        s = SIN_PI;
    } else {
        s = sinf(PI * f);
    }
    // The white keys' hues spread over one turn of the hue circle, by index over 50.
    vec3 hue = hue_colour((float)white_index / 50);
    vec3 colour(fade_towards_white(hue.x, f), fade_towards_white(hue.y, f),
                fade_towards_white(hue.z, f));
    return {15 * s, colour};
}

float black_key_tilt(float age)
{
    float g = 6 * age;
    // The same 1/6 s tip as a white key, with no colour change. Age 0 gives sinf(0) = 0.
    float s = g < 0 ? 0 : (g > 1 ? SIN_PI : sinf(g * PI));
    return 15 * s;
}

static void draw_key(vec3 position, float tilt, const mesh *shape)
{
    matrix_scope key;
    glTranslatef(position.x, position.y, position.z);
    glRotatef(tilt, 1, 0, 0);
    mesh_draw(shape);
}

static void draw_keys(const piano_layout &layout, const float *ages)
{
    static mesh *const white_key_variants[3] = {&mesh_white_key_a, &mesh_white_key_b,
                                                &mesh_white_key_c};
    static mesh *const black_key_variants[2] = {&mesh_black_key_a, &mesh_black_key_b};

    for (int i = 0; i < WHITE_KEY_COUNT; i++) {
        // Adding the lowest note turns a key number into the MIDI note that indexes ages.
        key_pose pose = white_key_pose(i, ages[layout.white_key_number[i] + PIANO_LOWEST_NOTE]);
        glColor4f(pose.colour.x, pose.colour.y, pose.colour.z, 1);
        draw_key(layout.white_key_position[i], pose.tilt, white_key_variants[rand() % 3]);
    }
    glColor4f(0.4f, 0.4f, 0.4f, 1);
    // These rand() calls follow the white loop's 50, so each black key keeps the same variant from
    // frame to frame.
    for (int i = 1; i < WHITE_KEY_COUNT; i++) {
        if (!white_key_has_black(i))
            continue;
        float tilt = black_key_tilt(ages[layout.black_key_number[i] + PIANO_LOWEST_NOTE]);
        draw_key(layout.black_key_position[i], tilt, black_key_variants[rand() % 2]);
    }
}

static void draw_note_balls(const piano_layout &layout)
{
    for (const note_event *e = note_table_piano; e->channel >= 0; e++) {
        // Notes outside the 85 keys get no ball.
        int k = e->note - PIANO_LOWEST_NOTE;
        if (k < 0 || k >= layout.piano_key_count)
            continue;
        matrix_scope ball;
        // The ball also travels 2d along z, so it arrives from lower z and passes the anchor at
        // the note.
        float d = (demo_time - e->time) * 3;
        float y = note_bounce(d);
        vec3 colour = d >= 0 ? hue_colour((float)k / (float)layout.piano_key_count)
                             : vec3(1, 1, 1);
        glColor4f(colour.x, colour.y, colour.z, 1);
        vec3 a = layout.note_ball_anchor[k];
        glTranslatef(a.x, a.y + y, a.z + (d + d));
        glScalef(0.3f, 0.3f, 0.3f);
        mesh_draw(&mesh_note_ball);
    }
}

void draw_keyboard()
{
    matrix_scope group;
    placement_apply(&piano_placement);
    // Seeds the rand() calls with which draw_keys picks each key's mesh variant.
    srand(0);

    float ages[NOTE_AGE_COUNT];
    // The initial value 0 marks a note that has not sounded; white_key_pose tests for it.
    note_ages_fill(note_table_piano, demo_time, 0, ages);
    piano_layout layout;
    piano_layout_build(&layout);
    draw_keys(layout, ages);
    draw_note_balls(layout);
}
