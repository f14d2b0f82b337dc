// What the drawing tools refuse before they open a window: words that are
// no option, an output they cannot write (a folder they cannot write into,
// or a sheet's name that is empty or names a folder), screenshot's times
// and -free numbers that are none, and what the start-up benchmark refuses
// before its first start-up. Each runs on SDL's dummy driver, where a
// window would fail with a line of its own, so that the whole output shows
// that none was tried.
#include "support/child.h"
#include "support/support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct refusal {
    const char *tool;                // its binary's name, and its folder under tools/
    std::vector<std::string> words;  // "@" at a word's start stands for the scratch folder
    int status;
    std::string printed;             // all it prints, "@" as above
};

std::string with_folder(std::string text, const std::string &dir)
{
    size_t at = text.find('@');
    return at == std::string::npos ? text : text.replace(at, 1, dir);
}

void expect_refused(const refusal &r, const std::string &dir)
{
    std::string binary = tool_binary(r.tool, r.tool);
    if (binary.empty())
        GTEST_SKIP() << "built without the tools";
    std::vector<std::string> argv = {binary};
    for (const std::string &w : r.words)
        argv.push_back(with_folder(w, dir));
    child_result result = run_program(argv, [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        unsetenv("DISPLAY");  // nothing here needs one
    });
    std::string said = r.tool + std::string(" ") + (r.words.empty() ? "" : r.words[0]);
    EXPECT_EQ(result.exit_code, r.status) << said << ": " << result.output;
    EXPECT_EQ(result.output, with_folder(r.printed, dir)) << said;
}

const char *const sheet_usage = "usage: contactsheet OUT.png [TILE_PIXELS] | contactsheet --views|--map OUT.png\n";
const char *const shot_usage =
    "usage: screenshot [-ssao | -show | -review] [-w W] [-h H] [-repeat N] [-free EX EY EZ CX CY CZ] OUT_DIR TIME...\n";
const char *const bench_usage = "usage: bench_startup [--rounds N] [--before DIR]\n";

}  // namespace

// The sheet went to a file named after the word, and the tool ended 0.
TEST(DrawingToolArgs, AWordThatStartsWithADashAndIsNoOptionGetsTheUsage)
{
    std::string dir = scratch_subdir("dash_words");
    const refusal cases[] = {
        {"contactsheet", {"--help"}, 2, sheet_usage},
        {"contactsheet", {"--views"}, 2, sheet_usage},
        {"contactsheet", {"--map"}, 2, sheet_usage},
        {"contactsheet", {"-x", "@/sheet.png"}, 2, sheet_usage},
        {"contactsheet", {"--views", "--map"}, 2, sheet_usage},
        {"contactsheet", {"--map", "-o"}, 2, sheet_usage},
    };
    for (const refusal &r : cases)
        expect_refused(r, dir);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    for (const char *name : {"--help", "--views", "--map", "-o"})
        EXPECT_FALSE(std::filesystem::exists(name)) << "a sheet named " << name;
}

// Each frame was drawn and then failed to write, a line a frame: -review
// over the show drew all 170 before it ended. A sheet named after a folder
// (or nothing) was drawn whole, then failed with "Is a directory", "Device
// or resource busy" or "No such file or directory".
TEST(DrawingToolArgs, AnOutputTheyCannotWriteIsRefusedBeforeAWindow)
{
    std::string dir = scratch_subdir("folders");
    write_file(dir + "/file", "not a folder\n");
    const refusal cases[] = {
        {"screenshot", {"@/missing", "1", "2"}, 1,
         "screenshot: cannot write into @/missing: No such file or directory\n"},
        {"screenshot", {"-review", "@/file/", "1"}, 1, "screenshot: cannot write into @/file/: Not a directory\n"},
        {"contactsheet", {"@/missing/sheet.png"}, 1,
         "contactsheet: cannot write into @/missing/: No such file or directory\n"},
        {"contactsheet", {"--views", "@/file/views.png"}, 1,
         "contactsheet: cannot write into @/file/: Not a directory\n"},
        {"contactsheet", {"@"}, 1, "contactsheet: cannot write @: Is a directory\n"},
        {"contactsheet", {"--map", "@/"}, 1, "contactsheet: cannot write @/: Is a directory\n"},
        {"contactsheet", {"."}, 1, "contactsheet: cannot write .: Is a directory\n"},
        {"contactsheet", {""}, 2, sheet_usage},
        {"contactsheet", {"--views", ""}, 2, sheet_usage},
    };
    for (const refusal &r : cases)
        expect_refused(r, dir);
}

// A FIFO or a device is written into where it is (file_out.h), so its folder
// need not be writable: as anyone but root, contactsheet refused /dev/null
// with "cannot write into /dev/". Now it goes on to the window with a FIFO in
// a folder it cannot write into, and refuses one it cannot write by its own
// name. Root may write into any folder and any FIFO: there the rows show
// nothing.
TEST(DrawingToolArgs, AFifoIsTakenWhateverItsFolder)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    std::string dir = scratch_subdir("closed_folder");
    ASSERT_EQ(mkfifo((dir + "/open").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir + "/closed").c_str(), 0400), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    const refusal cases[] = {
        {"contactsheet", {"@/open", "16"}, 1,
         "contactsheet: OpenGL not available\ncontactsheet: could not make @/open\n"},
        {"contactsheet", {"@/closed"}, 1, "contactsheet: cannot write @/closed: Permission denied\n"},
    };
    for (const refusal &r : cases)
        expect_refused(r, dir);
    chmod(dir.c_str(), 0755);  // for the scratch folder's removal
}

// Without a display `screenshot out/ 0x10` gave SDL's "No available video
// device", not "not a time"; with one, a run whose only time was refused
// opened the window and loaded the shaders first. A word holding a newline
// split its line in two.
TEST(DrawingToolArgs, ScreenshotTimesThatAreNoneAreRefusedBeforeAWindow)
{
    std::string dir = scratch_subdir("times");
    const refusal cases[] = {
        {"screenshot", {"@/", "0x10"}, 1, "screenshot: not a time: 0x10\n"},
        {"screenshot", {"-review", "@", "nan", " \n5", "1.", "-"}, 1,
         "screenshot: not a time: nan\nscreenshot: not a time:  \\n5\n"
         "screenshot: not a time: 1.\nscreenshot: not a time: -\n"},
    };
    for (const refusal &r : cases)
        expect_refused(r, dir);
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "no frame written";
}

// A -free number that was none got the usage alone, naming nothing.
TEST(DrawingToolArgs, ScreenshotNamesTheFreeCameraNumberItRefuses)
{
    std::string dir = scratch_subdir("free");
    const refusal cases[] = {
        {"screenshot", {"-free", "1", "2", "3", "4", "5", "6x", "@", "1"}, 2,
         std::string("screenshot: -free: not a number: 6x\n") + shot_usage},
        {"screenshot", {"-free", "1", "2", "3", "nan", "5", "6", "@", "1"}, 2,
         std::string("screenshot: -free: not a number: nan\n") + shot_usage},
        {"screenshot", {"-free", "1", "2", "\n3", "4", "5", "6", "@", "1"}, 2,
         std::string("screenshot: -free: not a number: \\n3\n") + shot_usage},
    };
    for (const refusal &r : cases)
        expect_refused(r, dir);
}

// Each word it did not take was passed over: "--rounds abc" ran one round,
// "--rounds 0" and "--rounds -3" one too, "--before" alone or a stray word
// the default ten, all of them to the end.
TEST(DrawingToolArgs, TheStartupBenchmarkGivesTheUsageForWordsItDoesNotTake)
{
    std::string dir = scratch_subdir("bench_words");
    const refusal cases[] = {
        {"bench_startup", {"--rounds", "abc"}, 2, bench_usage},
        {"bench_startup", {"--rounds", "0"}, 2, bench_usage},
        {"bench_startup", {"--rounds", "-3"}, 2, bench_usage},
        {"bench_startup", {"--rounds", "5x"}, 2, bench_usage},
        {"bench_startup", {"--rounds", "99999999999"}, 2, bench_usage},
        {"bench_startup", {"--rounds"}, 2, bench_usage},
        {"bench_startup", {"--before"}, 2, bench_usage},
        {"bench_startup", {"--before", ""}, 2, bench_usage},
        {"bench_startup", {"--rounds", "1", "--before"}, 2, bench_usage},
        {"bench_startup", {"--help"}, 2, bench_usage},
        {"bench_startup", {"@"}, 2, bench_usage},
        {"bench_startup", {"--show"}, 2, bench_usage},
    };
    for (const refusal &r : cases)
        expect_refused(r, dir);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// A folder with data/ but no program ran every round before it failed
// (14 s for ten), with the launcher's failure as the reason.
TEST(DrawingToolArgs, TheStartupBenchmarkRefusesABeforeFolderWithoutItsProgramBeforeItsFirstRun)
{
    std::string dir = scratch_subdir("bench_before");
    for (const char *build : {"/none", "/text"}) {
        std::filesystem::create_directories(dir + build + "/data");
        write_file(dir + build + "/data/music.wv", "not played\n");
    }
    write_file(dir + "/text/bench_startup", "not a program\n");  // not executable
    const char *const reason = " (--before names a folder with a build's bench_startup and its data/)\n";
    const refusal cases[] = {
        {"bench_startup", {"--before", "@/none"}, 1,
         std::string("bench_startup: cannot run @/none/bench_startup: No such file or directory") + reason},
        {"bench_startup", {"--rounds", "1", "--before", "@/text"}, 1,
         std::string("bench_startup: cannot run @/text/bench_startup: Permission denied") + reason},
    };
    for (const refusal &r : cases)
        expect_refused(r, dir);
}
