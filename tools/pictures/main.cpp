// The picture generator's entry point: pictures <data directory> [font directory]
// draws the five pictures the show loads into the data directory, with the
// DejaVu fonts from the font directory (Debian's by default).
//
// Depends on: the picture modules. Exit status 0 when every file is written.
#include "pictures.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: pictures <data directory> [font directory]\n");
        return 2;
    }
    std::string data = argv[1];
    if (!fonts_load(argc == 3 ? argv[2] : "/usr/share/fonts/truetype/dejavu")) {
        fonts_release();
        return 1;
    }
    bool ok = draw_debug_font(data + "/debug_font.png") &&
              draw_title_card(data + "/tesmira-2012_1.png") &&
              draw_end_card(data + "/tesmira-2012_2.png") &&
              draw_paper(data + "/paper_overlay.png") &&
              draw_overlay(data + "/overlay.png");
    fonts_release();
    return ok ? 0 : 1;
}
