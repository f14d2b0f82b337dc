// score_tables: writes the scene's note tables from the show's score, or
// checks that the committed tables are what the score gives.
//
//   score_tables SCORE OUTPUT          write OUTPUT (src/scene/note_tables.cpp)
//   score_tables --check SCORE OUTPUT  fail unless OUTPUT matches byte for byte
//
// Owns: nothing. Depends on: the score, the table writer and the tools' file
// writer.
// Threads: main only.
#include "file_out.h"
#include "score.h"
#include "tables.h"

#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    fprintf(stderr, "usage: score_tables [--check] SCORE OUTPUT\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    bool check = argc == 4 && strcmp(argv[1], "--check") == 0;
    if (argc != 3 && !check)
        return usage();
    const char *score_path = argv[argc - 2], *output_path = argv[argc - 1];

    score s;
    std::string error;
    if (!score_load(score_path, s, error)) {
        fprintf(stderr, "score_tables: %s\n", error.c_str());
        return 1;
    }
    std::string source = tables_source(s, error);
    if (source.empty()) {
        fprintf(stderr, "score_tables: %s: %s\n", score_path, error.c_str());
        return 1;
    }

    // The old output is compared as a regular file only, and never read past
    // the new text's length: a link to a device or a FIFO is simply not equal.
    std::string current, reason;
    bool same = file_read_regular(output_path, source.size() + 1, current, reason) && current == source;
    if (check) {
        if (same)
            return 0;
        fprintf(stderr,
                "score_tables: %s is not what %s gives; run\n  score_tables %s %s\n",
                output_path, score_path, score_path, output_path);
        return 1;
    }
    if (same)
        return 0;
    return file_out_replace("score_tables", output_path, source.data(), source.size()) ? 0 : 1;
}
