// The program and the two drawing tools started in a terminal without an X
// display, no video driver named. SDL 1.2 fell back to its text-mode driver,
// which has no OpenGL: it switched the terminal to its other screen, the
// failure was printed there, and the screen was wiped at exit, so the user
// saw nothing. Now SDL is asked for X11, whose failure stays in plain text.
// The start-up benchmark, whose children all fail there, printed a table of
// zeros and no reason: now it prints their reason alone.
#include "support/child.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(NoDisplay, TheWindowsFailureIsPrintedPlainAndTheStatusStays)
{
    struct opener {
        std::string binary;        // empty: built without the tools
        std::vector<std::string> words;
        int status;
        std::string reason;        // the line that says why, SDL's reason at its end
    };
    const std::string folder = scratch_dir(), no_device = "No available video device\n";
    const opener cases[] = {
        {TESMIRA_BINARY_DIR "/tesmira", {"-setavsync", "0"}, 255, "[gfx]: unable to init SDL: " + no_device},
        {tool_binary("screenshot", "screenshot"), {folder, "1"}, 1, "[gfx]: unable to init SDL: " + no_device},
        {tool_binary("contactsheet", "contactsheet"), {folder + "/sheet.png"}, 1, "contactsheet: " + no_device},
        {tool_binary("bench_startup", "bench_startup"), {"--rounds", "1"}, 1,
         "][gfx]: unable to init SDL: " + no_device},
    };
    for (const opener &o : cases) {
        if (o.binary.empty())
            continue;
        std::vector<std::string> argv = {o.binary};
        argv.insert(argv.end(), o.words.begin(), o.words.end());
        child_result result = run_program(argv, [] {
            unsetenv("DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            setenv("TERM", "xterm", 1);  // as in a terminal, where the fallback drew
        });
        EXPECT_EQ(result.exit_code, o.status) << o.binary << ":\n" << result.output;
        EXPECT_NE(result.output.find(o.reason), std::string::npos) << o.binary << ":\n" << result.output;
        EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << o.binary << " wrote escape codes:\n"
                                                                << result.output;
        EXPECT_EQ(result.output.find("0.0"), std::string::npos) << o.binary << " printed figures:\n"
                                                               << result.output;
    }
}
