// The screenshot tool's window size: whole decimal words only, within the
// show's bound, refused before any window is tried.
#include "support/support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The tool's exit status and everything it printed.
std::pair<int, std::string> run_screenshot(const std::vector<std::string> &words)
{
    // A window would fail on the dummy driver with a "[gfx]" line.
    std::string command = "SDL_VIDEODRIVER=dummy " TESMIRA_BINARY_DIR "/tools/screenshot/screenshot";
    for (const std::string &word : words)
        command += " '" + word + "'";
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    std::string output;
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

}  // namespace

TEST(ScreenshotArgs, SizesAreWholeNumbersWithinTheBound)
{
    struct args_case {
        std::vector<std::string> words;
        const char *printed;  // the start of what it prints
    };
    const args_case cases[] = {
        {{"-w", "1e5"}, "usage: screenshot "},  // atoi took 1
        {{"-w", "640abc"}, "usage: screenshot "},
        {{"-h", ""}, "usage: screenshot "},
        {{"-h", " 720"}, "usage: screenshot "},
        {{"-h", "99999999999"}, "usage: screenshot "},
        {{"-repeat", "2x"}, "usage: screenshot "},
        {{"-w", "0"}, "window size 0 x 720 refused: width and height must be at least 1\n"},
        {{"-h", "16385"}, "window size 1280 x 16385 refused: width and height must be at most 16384\n"},
        {{"-w", "1", "-h", "2147483647"},
         "window size 1 x 2147483647 refused: width and height must be at most 16384\n"},
    };
    for (const args_case &c : cases) {
        std::vector<std::string> words = c.words;
        words.insert(words.end(), {scratch_dir(), "2.5"});
        std::pair<int, std::string> result = run_screenshot(words);
        EXPECT_EQ(result.first, 2) << c.words[1] << ": " << result.second;
        EXPECT_EQ(result.second.rfind(c.printed, 0), 0u) << c.words[1] << ": " << result.second;
        EXPECT_EQ(result.second.find("[gfx]"), std::string::npos) << "a window was tried";
    }
    EXPECT_TRUE(std::filesystem::is_empty(scratch_dir())) << "no frame written";
}
