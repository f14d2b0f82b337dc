// The scene's start-up loading in a real window: the lines it prints, the
// texture slots, the scene program, the normals and the free camera's start.
#include "support/gl_window.h"
#include "support/support.h"

#include "mesh.h"
#include "scene/scene.h"

#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs scene_load_resources with standard output going to a file, and returns
// what it printed there.
std::string load_printing()
{
    // Output goes to a file in the scratch directory, read back once the stream is restored.
    std::string path = scratch_dir() + "/stdout.txt";
    // Flushed first so output buffered earlier does not end up in the capture.
    fflush(stdout);
    // A copy of the real standard output, to put back afterwards.
    int saved = dup(STDOUT_FILENO);
    FILE *capture = fopen(path.c_str(), "w");
    dup2(fileno(capture), STDOUT_FILENO);
    EXPECT_EQ(scene_load_resources(), 0);
    // Flushed before restoring, so all the loader printed reaches the file.
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    fclose(capture);
    return read_file(path);
}

std::vector<std::string> lines_tagged(const char *tag)
{
    std::vector<std::string> found;
    for (const std::string &line : log_messages())
        if (line.rfind(std::string("[") + tag + "]", 0) == 0)
            found.push_back(line);
    return found;
}

// Loading is done once for the whole binary, as the program does.
class SceneResources : public GlTest {
protected:
    // Loads once for the suite, after the log capture is installed and cleared, so picture_lines
    // holds only the png messages of that load.
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        log_capture_install();
        log_capture_clear();
        printed = new std::string(load_printing());
        picture_lines = new std::vector<std::string>(lines_tagged("game/png"));
    }
    // Shared by every test of the suite; filled in SetUpTestSuite.
    static std::string *printed;
    static std::vector<std::string> *picture_lines;
};
std::string *SceneResources::printed;
std::vector<std::string> *SceneResources::picture_lines;

struct named_mesh {
    const char *name;
    mesh *m;
};

// The names are used only to label failures.
const named_mesh lit_meshes[] = {
    {"note_ball", &mesh_note_ball},           {"figure_shell", &mesh_figure_shell},
    {"figure_trim", &mesh_figure_trim},       {"pulse_centre", &mesh_figure_pulse_centre},
    {"pulse_right", &mesh_figure_pulse_right}, {"pulse_left", &mesh_figure_pulse_left},
    {"black_key_a", &mesh_black_key_a},       {"black_key_b", &mesh_black_key_b},
    {"scenery_main", &mesh_scenery_main},     {"scenery_ground", &mesh_scenery_ground},
    {"scenery_high", &mesh_scenery_high},     {"white_key_a", &mesh_white_key_a},
    {"white_key_b", &mesh_white_key_b},       {"white_key_c", &mesh_white_key_c},
    {"jumper_pink", &mesh_jumper_pink},       {"jumper_white", &mesh_jumper_white},
    {"scenery_tall", &mesh_scenery_tall},
};

// Vertices of a triangle with no area, whose normals have no direction to sum.
std::set<uint32_t> corners_of_flat_triangles(const mesh &m)
{
    std::set<uint32_t> corners;
    for (uint32_t t = 0; t < m.triangle_count; t++) {
        const uint16_t *i = &m.indices[3 * t];
        // A zero cross product marks a triangle with no area; its three corners are left out of
        // the unit-length check.
        vec3 n = vec3_cross(m.positions[i[1]] - m.positions[i[0]], m.positions[i[2]] - m.positions[i[0]]);
        if (n.x == 0 && n.y == 0 && n.z == 0)
            corners.insert({i[0], i[1], i[2]});
    }
    return corners;
}

} // namespace

TEST_F(SceneResources, PrintsOnlyTheThreeProgramsItBuilds)
{
    // Only the three programs are announced, each as fragment then vertex shader; data/ssao.v.glsl
    // serves two of them.
    EXPECT_EQ(*printed, "loading: data/rimlight.f.glsl, data/simple.v.glsl\n"
                        "loading: data/ssao.f.glsl, data/ssao.v.glsl\n"
                        "loading: data/ssaoblur.f.glsl, data/ssao.v.glsl\n");
    EXPECT_TRUE(picture_lines->empty()) << picture_lines->front();
}

TEST_F(SceneResources, FillsFiveDistinctTextureSlotsAndTheProgram)
{
    // Five slots that must be five different texture names.
    const int32_t slots[] = {title_texture_1, title_texture_2, overlay_texture, paper_texture,
                             font_texture};
    std::set<int32_t> distinct(std::begin(slots), std::end(slots));
    EXPECT_EQ(distinct.size(), 5u);
    for (int32_t slot : slots)
        EXPECT_TRUE(glIsTexture(GLuint(slot))) << slot;
    // title_texture itself is left at -1 by the loading.
    EXPECT_EQ(title_texture, -1);
    EXPECT_TRUE(glIsProgram(scene_program));
    GLint linked = 0;
    glGetProgramiv(scene_program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
}

TEST_F(SceneResources, FreeCameraStartsAtTheOriginLookingAlongZ)
{
    EXPECT_FALSE(free_camera.enabled);
    // With forward (0, 0, 1) the right vector starts as (-1, 0, 0).
    EXPECT_EQ(free_camera.pitch, 0);
    EXPECT_EQ(free_camera.yaw, 0);
    const struct {
        vec3 actual, expected;
    } vectors[] = {
        {free_camera.position, vec3(0, 0, 0)}, {free_camera.eye, vec3(0, 0, 0)},
        {free_camera.centre, vec3(0, 0, 1)},   {free_camera.forward, vec3(0, 0, 1)},
        {free_camera.right, vec3(-1, 0, 0)},
    };
    for (auto v : vectors) {
        EXPECT_EQ(v.actual.x, v.expected.x);
        EXPECT_EQ(v.actual.y, v.expected.y);
        EXPECT_EQ(v.actual.z, v.expected.z);
    }
}

TEST_F(SceneResources, NormalsForEveryLitMeshAndNoneForTheDrumKit)
{
    // Both meshes are left without normals.
    EXPECT_EQ(mesh_drum.normals, nullptr);
    EXPECT_EQ(mesh_cymbal.normals, nullptr);
    for (const named_mesh &nm : lit_meshes) {
        SCOPED_TRACE(nm.name);
        const mesh &m = *nm.m;
        ASSERT_NE(m.normals, nullptr);
        std::set<uint32_t> undefined = corners_of_flat_triangles(m);
        int off = 0;
        for (uint32_t v = 0; v < m.vertex_count; v++)
            if (!undefined.count(v) && std::fabs(vec3_length(m.normals[v]) - 1.0f) > 1e-5f)
                off++;
        EXPECT_EQ(off, 0);
    }
}

// A second loading in a copy of data/ without some pictures: each missing one
// gives its slot 0 and one line, and the rest loads as before.
TEST_F(SceneResources, MissingPicturesLeaveZeroAndTheRestLoads)
{
    fs::path root = fs::current_path();
    fs::path copy = scratch_dir();
    fs::create_directory(copy / "data");
    // Every entry of data/ is linked into the copy except the two pictures, so only those are
    // missing.
    for (const fs::directory_entry &entry : fs::directory_iterator(root / "data")) {
        std::string name = entry.path().filename();
        if (name != "overlay.png" && name != "paper_overlay.png")
            fs::create_symlink(entry.path(), copy / "data" / name);
    }
    // The loader reads data/ relative to the working directory, so it now sees the copy.
    fs::current_path(copy);
    log_capture_clear();
    std::string reprinted = load_printing();
    std::vector<std::string> lines = lines_tagged("game/png");
    // Changed back before the checks, so later tests read the real data/.
    fs::current_path(root);

    // Missing pictures add nothing to standard output; they show only as png log lines.
    EXPECT_EQ(reprinted, *printed);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[game/png]: failed to open file. filename='data/overlay.png'",
                         "[game/png]: failed to open file. filename='data/paper_overlay.png'"}));
    EXPECT_EQ(overlay_texture, 0);
    EXPECT_EQ(paper_texture, 0);
    // The other slots still hold textures and the program still builds.
    for (int32_t slot : {title_texture_1, title_texture_2, font_texture})
        EXPECT_TRUE(glIsTexture(GLuint(slot))) << slot;
    EXPECT_TRUE(glIsProgram(scene_program));
}
