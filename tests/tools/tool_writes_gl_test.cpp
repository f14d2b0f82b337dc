// The tools' writes. Every tool that writes a file, made to fail writing it:
// the write runs past a file size limit (the limit set in the tool's
// process, with SIGXFSZ ignored, so that write() fails with EFBIG as on a
// full disk). The tool must end with a non-zero status and a line naming the
// file, and leave what was under the file's name as it was, with no
// temporary beside it. And the screenshot tool with its standard output
// closed, which must still write its frames and end. The two review tools
// that draw need the display; the others run without one.
#include "support/child.h"
#include "support/support.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the command in a child whose files are limited to 1 KiB, SIGXFSZ
// ignored (the tool inherits both); its output comes back through a pipe,
// which the limit does not touch. The exit status, a line feed, the output.
std::string run_limited(const std::string &command)
{
    return run_command_in_child(command, [] {
        rlimit size = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &size);
        signal(SIGXFSZ, SIG_IGN);
    });
}

struct tool_case {
    const char *tool;                // its line's prefix and its binary's name
    const char *folder;              // its folder under tools/
    std::vector<std::string> words;  // its arguments; "@" stands for the output folder
    const char *first_file;          // the first file it writes there
    std::string own_line = "";       // a line of its own besides the writer's, "@" as above
};

const char *const fluid_font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

TEST(ToolWrites, AFailedWriteEndsTheToolNamingTheFileAndLeavesTheOldFile)
{
    // One short part: the music tool renders its full length whatever the score.
    std::string score = scratch_dir() + "/one_note_score.txt";
    write_file(score, "part a channel=3\n1 C4\n");
    const tool_case cases[] = {
        {"screenshot", "screenshot", {"@", "2.5"}, "scene_2.5.png"},
        // It named its tile size as what it could not make.
        {"contactsheet", "contactsheet", {"@/sheet.png", "16"}, "sheet.png", "could not make @/sheet.png"},
        {"pictures", "pictures", {"@"}, "debug_font.png"},
        {"music", "music", {score, "@/music.wv", fluid_font}, "music.wv"},
        {"score_tables", "score", {"tools/score/score.txt", "@/note_tables.cpp"}, "note_tables.cpp"},
        {"meshgen", "meshgen", {"write", "@"}, "rules.cpp"},
    };
    for (const tool_case &c : cases) {
        std::string binary = tool_binary(c.folder, c.tool);
        if (binary.empty())
            GTEST_SKIP() << "built without the asset tools";
        std::string dir = scratch_subdir(std::string("writes_") + c.tool);
        std::string file = dir + "/" + c.first_file;
        write_file(file, "before\n");
        // The shader cache stays out of it, and SDL never falls back to text mode.
        std::string command = "MESA_SHADER_CACHE_DISABLE=true SDL_VIDEODRIVER=x11 " + binary;
        for (const std::string &w : c.words)
            command += " " + (w[0] == '@' ? dir + w.substr(1) : w);

        std::string result = run_limited(command);
        std::string status = result.substr(0, result.find('\n'));
        EXPECT_TRUE(status != "0" && status != "-1") << c.tool << " ends with status " << result;
        EXPECT_NE(result.find(std::string(c.tool) + ": cannot write " + file + ": File too large\n"),
                  std::string::npos)
            << c.tool << " does not name the file\n" << result;
        if (!c.own_line.empty()) {
            std::string line = std::string(c.tool) + ": " + c.own_line + "\n";
            line.replace(line.find('@'), 1, dir);
            EXPECT_NE(result.find(line), std::string::npos) << c.tool << " does not say " << line << result;
        }
        EXPECT_TRUE(read_file(file) == "before\n") << c.tool << " tore the file";
        std::set<std::string> names;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, std::set<std::string>{c.first_file}) << c.tool << " left a temporary";
    }
}

// With standard output closed, the X connection took descriptor 1: the
// tool's lines went into the X protocol stream, and it hung at exit waiting
// on the server. A hang ends here after a minute, by SIGKILL.
TEST(ToolWrites, ScreenshotWithStandardOutputClosedWritesItsFramesAndEnds)
{
    std::string binary = tool_binary("screenshot", "screenshot");
    if (binary.empty())
        GTEST_SKIP() << "built without the asset tools";
    std::string dir = scratch_subdir("stdout_closed");
    std::string result = run_command_in_child("MESA_SHADER_CACHE_DISABLE=true SDL_VIDEODRIVER=x11 timeout -s KILL 60 " +
                                                  binary + " -w 160 -h 90 " + dir + " 1 2 >&-",
                                              [] {});
    EXPECT_EQ(result.substr(0, result.find('\n')), "0") << "status, then standard error:\n" << result;
    for (const char *name : {"scene_1.png", "scene_2.png"})
        EXPECT_GT(fs::exists(dir + "/" + name) ? fs::file_size(dir + "/" + name) : 0, 0u) << name;
}

}  // namespace
