// contactsheet: review pictures of the compiled-in meshes.
//
//   contactsheet OUT.png [TILE_PIXELS]   the 20 meshes, lit with the normals the
//                                        program generates: four rows in
//                                        catalogue order, five to a row, each in
//                                        its scene colour on the scene's sky
//                                        colour; a last row shows them
//                                        assembled (a figure at rest and pushed
//                                        out on the beat, front and back, and a
//                                        jumper)
//   contactsheet --views OUT.png         the scene as the camera's keys see it
//   contactsheet --map OUT.png           the scene from straight above
//
// A word that starts with '-' and is no option there, or an empty OUT.png,
// gets the usage and status 2; a folder for OUT.png that is missing or not
// writable, or an OUT.png that names a folder, is refused before the window
// opens.
//
// Needs a display (run it under Xvfb on a headless machine). Review tool only:
// nothing in the program reads its output. SIGINT or SIGTERM stops it after
// the view it is drawing, and it ends by the signal after a line saying so.
// A signal that comes before the last view starts leaves OUT.png as it was;
// one from then on (for --map, any time: the map is one view), its write
// included, lets the sheet be written whole. A second signal of the kind
// caught ends it at once or, during the write, as soon as the write is done:
// never with a part-written OUT.png.
//
// Depends on: the mesh module, the mesh generator's world, the shell's guard
// of the standard streams, SDL 1.2, OpenGL, GLU, the tools' PNG writer,
// folder check, window read-back and stop on a signal.
#include "file_out.h"
#include "scene/tables.h"
#include "shell/stdio_sigpipe.h"
#include "sheet.h"
#include "stop_signal.h"
#include "window_read.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const colour white = mesh_colour_table[COLOUR_JUMPER_WHITE], pink = mesh_colour_table[COLOUR_JUMPER_PINK],
             trim = mesh_colour_table[COLOUR_FIGURE_TRIM], shell = mesh_colour_table[COLOUR_FIGURE_SHELL],
             ochre = mesh_colour_table[COLOUR_SCENERY_FAR], stone = mesh_colour_table[COLOUR_SCENERY_MAIN],
             ground = mesh_colour_table[COLOUR_SCENERY_GROUND], key_black = vec3(0.4f, 0.4f, 0.4f),
             ball = vec3(1.0f, 64 / 255.0f, 64 / 255.0f), grey = vec3(200 / 255.0f, 200 / 255.0f, 200 / 255.0f);

void compute_all_normals()
{
    mesh *all[20] = {&mesh_figure_pulse_left, &mesh_black_key_a,   &mesh_drum,         &mesh_white_key_c,
                     &mesh_figure_trim,       &mesh_scenery_main,  &mesh_cymbal,       &mesh_unused,
                     &mesh_jumper_pink,       &mesh_scenery_tall,  &mesh_jumper_white, &mesh_figure_pulse_centre,
                     &mesh_figure_shell,      &mesh_scenery_high,  &mesh_note_ball,    &mesh_figure_pulse_right,
                     &mesh_white_key_b,       &mesh_scenery_ground, &mesh_white_key_a,  &mesh_black_key_b};
    for (mesh *m : all)
        mesh_compute_normals(m);
}

void set_lighting()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    float ambient[4] = {0.35f, 0.35f, 0.35f, 1}, diffuse[4] = {0.75f, 0.75f, 0.75f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
}

void set_light_direction(float x, float y, float z)
{
    float direction[4] = {x, y, z, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
}

void set_colour(colour c) { glColor4f(c.x, c.y, c.z, 1); }

void clear_to_sky()
{
    const vec3 &sky = mesh_colour_table[COLOUR_CLEAR];
    glClearColor(sky.x, sky.y, sky.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void copy_into_sheet(std::vector<unsigned char> &sheet, int sheet_width, int col, int row, int width, int height)
{
    std::vector<unsigned char> pixels = window_read_rows(width, height, 3);
    for (int y = 0; y < height; y++) {
        const unsigned char *from = &pixels[size_t(y) * size_t(width) * 3];
        unsigned char *to = &sheet[(size_t(row * height + y) * size_t(sheet_width) + size_t(col * width)) * 3];
        std::copy(from, from + width * 3, to);
    }
}

namespace {

struct member {
    mesh *m;
    colour c;
    bool pulsed;  // a figure's face part, pushed out as in the first frame of a beat
};

// One tile: meshes drawn together, seen from yaw (degrees, 0 looks at their
// +z side) and pitch.
struct tile {
    std::vector<member> members;
    float yaw, pitch;
};

std::vector<tile> sheet_tiles()
{
    auto one = [](mesh *m, colour c, float yaw, float pitch) { return tile{{{m, c, false}}, yaw, pitch}; };
    auto figure = [](bool pulsed, float yaw) {
        return tile{{{&mesh_figure_shell, shell, false},
                     {&mesh_figure_trim, trim, false},
                     {&mesh_figure_pulse_centre, trim, pulsed},
                     {&mesh_figure_pulse_right, trim, pulsed},
                     {&mesh_figure_pulse_left, trim, pulsed}},
                    yaw,
                    12};
    };
    auto jumper = [](float yaw) {
        return tile{{{&mesh_jumper_pink, pink, false}, {&mesh_jumper_white, white, false}}, yaw, 15};
    };
    return {
        one(&mesh_figure_pulse_left, trim, 25, 15),    one(&mesh_black_key_a, key_black, 60, 35),
        one(&mesh_drum, white, 30, 25),                one(&mesh_white_key_c, white, 60, 35),
        one(&mesh_figure_trim, trim, 30, 15),          one(&mesh_scenery_main, stone, 30, 35),
        one(&mesh_cymbal, white, 30, 30),              one(&mesh_unused, grey, 30, 20),
        one(&mesh_jumper_pink, pink, 150, 15),         one(&mesh_scenery_tall, ochre, 240, 35),
        one(&mesh_jumper_white, white, 150, 15),       one(&mesh_figure_pulse_centre, trim, 25, 15),
        one(&mesh_figure_shell, shell, 30, 15),        one(&mesh_scenery_high, ochre, 30, 35),
        one(&mesh_note_ball, ball, 30, 25),            one(&mesh_figure_pulse_right, trim, 25, 15),
        one(&mesh_white_key_b, white, 60, 35),         one(&mesh_scenery_ground, ground, 30, 40),
        one(&mesh_white_key_a, white, 60, 35),         one(&mesh_black_key_b, key_black, 60, 35),
        figure(false, 25),                             figure(true, 25),
        figure(true, 70),                              figure(false, 200),
        jumper(160),
    };
}

void grow(vec3 &low, vec3 &high, const mesh *m)
{
    for (uint32_t i = 0; i < m->vertex_count; i++) {
        vec3 p = m->positions[i];
        low = vec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = vec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
}

// Draws one tile's meshes filling a square viewport.
void draw_tile(const tile &t, int size)
{
    glViewport(0, 0, size, size);
    clear_to_sky();
    vec3 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    for (const member &m : t.members)
        grow(low, high, m.m);
    vec3 centre = (low + high) * 0.5f;
    float radius = vec3_length(high - low) * 0.5f;
    const double fov = 30;
    double distance = radius / std::sin(fov * M_PI / 360) * 1.02;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, 1, distance * 0.05, distance * 3);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    double yaw = t.yaw * M_PI / 180, pitch = t.pitch * M_PI / 180;
    double ex = centre.x + distance * std::cos(pitch) * std::sin(yaw);
    double ey = centre.y + distance * std::sin(pitch);
    double ez = centre.z + distance * std::cos(pitch) * std::cos(yaw);
    set_light_direction(-0.5f, 0.8f, 0.6f);  // over the viewer's left shoulder
    gluLookAt(ex, ey, ez, centre.x, centre.y, centre.z, 0, 1, 0);
    for (const member &m : t.members) {
        glPushMatrix();
        if (m.pulsed) {
            glTranslatef(0, 0, 5);
            glScalef(1, 1, 1.75f);
        }
        set_colour(m.c);
        mesh_draw(m.m);
        glPopMatrix();
    }
}

}  // namespace

int render_meshes(const char *path, int size)
{
    if (contactsheet_window_open(size, size) != 0)
        return 1;
    compute_all_normals();
    set_lighting();
    std::vector<tile> tiles = sheet_tiles();
    const int columns = 5, rows = int(tiles.size() + columns - 1) / columns;
    int width = size * columns, height = size * rows;
    std::vector<unsigned char> sheet(size_t(width) * size_t(height) * 3, 255);
    for (size_t i = 0; i < tiles.size(); i++) {
        if (stop_signal_caught())
            return 1;
        draw_tile(tiles[i], size);
        copy_into_sheet(sheet, width, int(i) % columns, int(i) / columns, size, size);
    }
    return png_write_rows("contactsheet", path, sheet.data(), width, height, 3) ? 0 : 1;
}

static int usage()
{
    fprintf(stderr, "usage: contactsheet OUT.png [TILE_PIXELS] | contactsheet --views|--map OUT.png\n");
    return 2;
}

// The folder OUT.png goes into, as named: "." when it names none.
static std::string folder_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Whether OUT.png can be written: its folder can be written into, and it
// names no folder (a link to one is replaced, as any link, unless a slash
// ends it); or it is a FIFO or a device that can be written into, whatever
// its folder (/dev/null). Says why not, as the write would.
static bool out_writable(const char *out)
{
    if (file_out_in_place(out)) {
        if (access(out, W_OK) == 0)
            return true;
        file_out_failed("contactsheet", out, strerror(errno));
        return false;
    }
    if (!file_out_folder_writable("contactsheet", folder_of(out)))
        return false;
    struct stat status;
    if (lstat(out, &status) == 0 && S_ISDIR(status.st_mode)) {
        file_out_failed("contactsheet", out, strerror(EISDIR));
        return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    stdio_hold_open();
    stop_signal_catch();  // before SDL starts: it then leaves the signals to it
    bool view = argc > 1 && (strcmp(argv[1], "--views") == 0 || strcmp(argv[1], "--map") == 0);
    // A word that starts with '-' is no file name: an option misspelt, or
    // one without its OUT.png (argv ends with a null pointer).
    const char *out = argc > 1 ? argv[view ? 2 : 1] : nullptr;
    if (argc > 3 || !out || out[0] == '-' || out[0] == 0)
        return usage();
    int size = 320;
    if (!view && argc == 3) {
        size = atoi(argv[2]);
        if (size < 16 || size > 2048) {
            fprintf(stderr, "contactsheet: tile size %d out of 16..2048\n", size);
            return 2;
        }
    }
    if (!out_writable(out))
        return 1;
    int result = !view                           ? render_meshes(out, size)
                 : strcmp(argv[1], "--views") == 0 ? render_views(out)
                                                   : render_map(out);
    if (result != 0 && !stop_signal_caught())
        fprintf(stderr, "contactsheet: could not make %s\n", out);
    stop_signal_end("contactsheet");
    return result ? 1 : 0;
}
