// The start-up benchmark where some of its runs fail. Its --before build is
// a stand-in script in a folder of its own (with a link to the real data/):
// it counts its runs, fails the ones a case names and runs the real program
// for the rest. The "after" side is this build's own, on the display.
#include "support/child.h"
#include "support/support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct stand_in_case {
    const char *what;
    // Shell lines run before the real program; $n is the run's number
    // (1 primes the warm cache, then warm and cold in each round) and $kind
    // is warm or cold.
    std::string fails;
    int rounds;
    int status;
    std::vector<std::string> said;      // "@" stands for the stand-in's folder
    std::vector<std::string> not_said;
};

std::string with_folder(std::string text, const std::string &dir)
{
    for (size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, dir);
    return text;
}

// The stand-in's folder, made afresh.
std::string make_stand_in(const std::string &name, const std::string &fails, const std::string &real)
{
    std::string dir = scratch_subdir(name);
    std::filesystem::create_directory_symlink(TESMIRA_SOURCE_DIR "/data", dir + "/data");
    write_file(dir + "/bench_startup",
               "#!/bin/sh\n"
               "n=$(( $(cat count 2>/dev/null || echo 0) + 1 )); echo $n >count\n"
               "case \"$MESA_SHADER_CACHE_DIR\" in */cold) kind=cold ;; *) kind=warm ;; esac\n" +
                   fails + "\nexec " + real + " \"$@\"\n");
    chmod((dir + "/bench_startup").c_str(), 0755);
    return dir;
}

}  // namespace

TEST(BenchStartupGl, ARunThatFailsGivesItsOwnReasonAndNoFigure)
{
    std::string real = tool_binary("bench_startup", "bench_startup");
    if (real.empty())
        GTEST_SKIP() << "built without the tools";
    const stand_in_case cases[] = {
        {"every run ran", "", 1, 0, {"start-up, medians of 1 rounds;"}, {"failed", " of 1)", "rounds)"}},
        // The child left before its log was open: the reason was the line
        // an earlier child had left there.
        {"its folder gone after the first run", "[ $n = 1 ] && { mv \"$PWD\" \"$PWD.gone\"; exit 0; }", 1, 1,
         {"bench_startup: before: no start-up ran to the end of its first frame: cannot enter @: "
          "No such file or directory\n"},
         {"medians"}},
    };
    int row = 0;
    for (const stand_in_case &c : cases) {
        std::string dir = make_stand_in("stand_in_" + std::to_string(row++), c.fails, real);
        child_result result = run_program({real, "--rounds", std::to_string(c.rounds), "--before", dir});
        EXPECT_EQ(result.exit_code, c.status) << c.what << ":\n" << result.output;
        for (const std::string &line : c.said)
            EXPECT_NE(result.output.find(with_folder(line, dir)), std::string::npos)
                << c.what << ": no \"" << with_folder(line, dir) << "\" in:\n" << result.output;
        for (const std::string &text : c.not_said)
            EXPECT_EQ(result.output.find(text), std::string::npos)
                << c.what << ": \"" << text << "\" in:\n" << result.output;
    }
}
