// The screenshot tool's window size: whole decimal words only, within the
// show's bound, refused before any window is tried.
#include "support/child.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
        std::vector<std::string> words = {tool_binary("screenshot", "screenshot")};
        words.insert(words.end(), c.words.begin(), c.words.end());
        words.insert(words.end(), {scratch_dir(), "2.5"});
        // A window would fail on the dummy driver with a "[gfx]" line.
        child_result result = run_program(words, [] { setenv("SDL_VIDEODRIVER", "dummy", 1); });
        EXPECT_EQ(result.exit_code, 2) << c.words[1] << ": " << result.output;
        EXPECT_EQ(result.output.rfind(c.printed, 0), 0u) << c.words[1] << ": " << result.output;
        EXPECT_EQ(result.output.find("[gfx]"), std::string::npos) << "a window was tried";
    }
    EXPECT_TRUE(std::filesystem::is_empty(scratch_dir())) << "no frame written";
}
