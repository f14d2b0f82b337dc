// meshgen: builds the 20 compiled-in meshes and writes them as C++ sources.
//
//   meshgen write DIR   writes the generated files into DIR (src/mesh_data)
//   meshgen check DIR   exits 1 unless the files in DIR are byte for byte
//                       what `write` would write
//
// The output depends on nothing but this program, so it is the same on every
// run and every machine with the same C library.
#include "file_out.h"
#include "meshgen.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

std::vector<generated_file> generate_all()
{
    std::vector<finished_mesh> keys = make_keys();
    return {
        {"rules.cpp",
         mesh_source({keys[3], make_cymbal(), make_note_ball(), keys[1], keys[0], keys[2], keys[4]},
                     "the note ball, the cymbal and the piano keys, by their rules")},
        {"figures.cpp",
         mesh_source({make_figure_pulse_left(), make_drum(), make_figure_trim(), make_jumper_pink(),
                      make_jumper_white(), make_figure_pulse_centre(), make_figure_shell(),
                      make_figure_pulse_right()},
                     "the drum, the figures and the jumpers")},
        {"unused.cpp", mesh_source({make_unused()}, "the mesh that is never drawn")},
        {"scenery_main.cpp", mesh_source({make_scenery_main()}, "the ruins of the scenery")},
        {"scenery.cpp",
         mesh_source({make_scenery_tall(), make_scenery_high(), make_scenery_ground()},
                     "the fortress, the sky islands and the ground of the scenery")},
    };
}

static std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int main(int argc, char **argv)
{
    if (argc != 3 || (strcmp(argv[1], "write") != 0 && strcmp(argv[1], "check") != 0)) {
        fprintf(stderr, "usage: meshgen write|check DIR\n");
        return 2;
    }
    bool write = strcmp(argv[1], "write") == 0;
    std::string dir = argv[2];
    int stale = 0;
    for (const generated_file &f : generate_all()) {
        std::string path = dir + "/" + f.name;
        if (write) {
            if (!file_out_replace("meshgen", path, f.text.data(), f.text.size()))
                return 1;
        } else if (read_all(path) != f.text) {
            fprintf(stderr, "meshgen: %s is not what the generator writes\n", path.c_str());
            stale++;
        }
    }
    return stale ? 1 : 0;
}
