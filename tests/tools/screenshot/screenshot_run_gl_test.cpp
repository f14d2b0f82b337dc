// The screenshot tool's runs as a user words them: the files it names, the
// times it refuses, and nothing from a sound card it never plays.
#include "support/child.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What it printed, but the shader files' "loading:" lines.
std::string without_loading(const std::string &output)
{
    std::istringstream in(output);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("loading: ", 0) != 0)
            kept += line + "\n";
    return kept;
}

std::set<std::string> names_in(const std::string &dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

// "out/" gave "wrote out//scene_1.png"; "nan" and "inf" were drawn as times
// and the run ended 0, and "0x10" and " \n5" were drawn at 16 and 5 s into
// files named as typed, a newline in one (once refused, its line came out
// in two); and SDL's audio, opened with the window, printed the sound
// library's errors on a machine without a sound card.
TEST(ScreenshotRun, PrintsOnlyWhatItWroteAndRefused)
{
    std::string binary = tool_binary("screenshot", "screenshot");
    if (binary.empty())
        GTEST_SKIP() << "built without the tools";
    struct run_case {
        std::vector<std::string> times;
        int status;
        std::string printed;  // "@" stands for the output folder
    };
    const run_case cases[] = {
        {{"1"}, 0, "wrote @/scene_1.png\n"},
        {{"nan", "inf", "-inf", "1e39", "1"}, 1,
         "screenshot: not a time: nan\nscreenshot: not a time: inf\nscreenshot: not a time: -inf\n"
         "screenshot: not a time: 1e39\nwrote @/scene_1.png\n"},
        {{"0x10", " \n5", "+1", "1e0", "1.", "-", "1"}, 1,
         "screenshot: not a time: 0x10\nscreenshot: not a time:  \\n5\nscreenshot: not a time: +1\n"
         "screenshot: not a time: 1e0\nscreenshot: not a time: 1.\nscreenshot: not a time: -\n"
         "wrote @/scene_1.png\n"},
    };
    for (const run_case &c : cases) {
        std::string dir = scratch_subdir("run");
        std::vector<std::string> argv = {binary, "-w", "32", "-h", "18", dir + "/"};
        argv.insert(argv.end(), c.times.begin(), c.times.end());
        child_result result = run_program(argv, [] {
            setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            unsetenv("SDL_AUDIODRIVER");  // the machine's own sound, or none
        });
        std::string printed = c.printed;
        for (size_t at; (at = printed.find('@')) != std::string::npos;)
            printed.replace(at, 1, dir);
        EXPECT_EQ(result.exit_code, c.status) << c.times[0] << ": " << result.output;
        EXPECT_EQ(without_loading(result.output), printed) << c.times[0];
        EXPECT_EQ(names_in(dir), std::set<std::string>{"scene_1.png"}) << c.times[0];
    }
}
