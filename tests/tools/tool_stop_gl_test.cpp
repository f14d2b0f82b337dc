// The two drawing tools stopped by SIGINT or SIGTERM. Each runs as built,
// from a second build whose frame-loop, writer and ending calls raise the
// signals from inside chosen calls (tests/tools/raise_in_call.cpp), so that
// where they land is certain. SDL's own handler only queued a quit that neither
// tool read: a run went on to its last frame (or its last -repeat) and
// exited 0. Now they stop after the frame they are drawing, a write in
// progress finishing first.
#include "support/child.h"
#include "support/support.h"
#include "sys.h"
#ifdef CONTACTSHEET_WINDOW
#include "contactsheet_window.h"
#endif

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

#ifdef SCREENSHOT_RAISING
const char *const screenshot = SCREENSHOT_RAISING, *const contactsheet = CONTACTSHEET_RAISING;
#else
const char *const screenshot = "", *const contactsheet = "";
#endif

// A signal raised at the start of a wrapped call: the `n`th of `call`.
struct raise_at {
    const char *call;
    int n;
    int signal;
};

std::string raise_text(const std::vector<raise_at> &raises)
{
    std::string text;
    for (const raise_at &r : raises)
        text += std::string(text.empty() ? "" : " ") + r.call + " " + std::to_string(r.n) + " " +
                std::to_string(r.signal);
    return text;
}

// Runs a tool with "@" at the start of a word standing for `dir`, raising
// as `raises` says, with `ignored` (when not 0) ignored from the start.
child_result run_tool(const char *binary, const std::vector<std::string> &words, const std::string &dir,
                      const std::vector<raise_at> &raises, int ignored = 0)
{
    std::vector<std::string> argv = {binary};
    for (const std::string &w : words)
        argv.push_back(w[0] == '@' ? dir + w.substr(1) : w);
    return run_program(argv, [&] {
        // The shader cache stays out of it, and SDL never falls back to text mode.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (!raises.empty())
            setenv("TESMIRA_RAISE_IN", raise_text(raises).c_str(), 1);
        if (ignored)
            signal(ignored, SIG_IGN);
    });
}

// The lines that say what a tool did: its files written, its timing or
// review lines (up to their colon) and its own lines.
std::vector<std::string> deeds(const std::string &output, const std::string &tool)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("t = ", 0) == 0)
            lines.push_back(line.substr(0, line.find(':') + 1));
        else if (line.rfind("wrote ", 0) == 0 || line.rfind("worst", 0) == 0 || line.rfind(tool + ":", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

std::map<std::string, std::string> files_in(const std::string &dir)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = read_file(entry.path().string());
    return files;
}

}  // namespace

// Frames before the signal stay, the one being drawn is written whole or
// not at all (the file there before stays as it was), no temporary is left,
// nothing is drawn after it, and the tool ends by the signal after one line.
TEST(DrawingTools, StopWithinAFrameOnASignalKeepingWhatTheyWrote)
{
    if (!*screenshot)
        GTEST_SKIP() << "built without the tools";
    const std::vector<std::string> small = {"-w", "160", "-h", "90"};
    // Every file a case may write, as an uninterrupted run writes it.
    std::string reference = scratch_subdir("stop_reference");
    std::vector<std::string> words = small;
    words.insert(words.end(), {"-review", "@", "1", "2"});
    child_result whole = run_tool(screenshot, words, reference, {});
    ASSERT_EQ(whole.exit_code, 0) << whole.output;
    whole = run_tool(contactsheet, {"@/sheet.png", "16"}, reference, {});
    ASSERT_EQ(whole.exit_code, 0) << whole.output;
    std::map<std::string, std::string> frames = files_in(reference);

    struct stop_case {
        const char *tool;                  // its lines' prefix
        std::vector<std::string> words;    // after the window size, for the screenshot tool
        std::vector<raise_at> raises;
        int ignored;                       // by the tool's parent, or 0
        int ends_by;                       // the signal, or 0 for a normal exit with status 0
        std::vector<std::string> deeds;    // "@" for the folder
        std::vector<std::string> written;  // whole, as the uninterrupted run wrote them
        const char *before;                // there before, with "before\n"
    } cases[] = {
        // Frame 2 is being read back: it is written, frame 3 is not drawn.
        {"screenshot", {"@", "1", "2", "3"}, {{"glReadPixels", 2, SIGTERM}}, 0, SIGTERM,
         {"wrote @/scene_1.png", "wrote @/scene_2.png", "screenshot: interrupted by SIGTERM"},
         {"scene_1.png", "scene_2.png"}, "scene_2.png"},
        // Frame 2 is in its write, its bytes out but not yet renamed: the
        // write finishes.
        {"screenshot", {"@", "1", "2", "3"}, {{"rename", 2, SIGINT}}, 0, SIGINT,
         {"wrote @/scene_1.png", "wrote @/scene_2.png", "screenshot: interrupted by SIGINT"},
         {"scene_1.png", "scene_2.png"}, "scene_2.png"},
        // The second timed frame of time 2 (a warm-up frame and 20 for time 1).
        {"screenshot", {"-repeat", "20", "@", "1", "2"}, {{"glFinish", 24, SIGTERM}}, 0, SIGTERM,
         {"t = 1:", "wrote @/scene_1.png", "screenshot: interrupted by SIGTERM"}, {"scene_1.png"}, "scene_2.png"},
        // Time 1's frame with the post-process is in its write: the write
        // finishes.
        {"screenshot", {"-review", "@", "1", "2"}, {{"rename", 2, SIGINT}}, 0, SIGINT,
         {"t = 1:", "wrote @/scene_1.png", "wrote @/scene_1_ssao.png", "screenshot: interrupted by SIGINT"},
         {"scene_1.png", "scene_1_ssao.png"}, "scene_2.png"},
        // A second signal of the kind caught, in the middle of frame 2's
        // write, ends the tool as soon as the frame is whole at its name;
        // the line printed before it is out (standard output is a pipe here).
        {"screenshot", {"@", "1", "2", "3"}, {{"glReadPixels", 2, SIGTERM}, {"rename", 2, SIGTERM}}, 0, SIGTERM,
         {"wrote @/scene_1.png"}, {"scene_1.png", "scene_2.png"}, "scene_2.png"},
        // A SIGINT in frame 2's read-back, then a SIGTERM, the first of its
        // kind, in its write: the write finishes and the tool ends by the
        // first. And the same with the two kinds swapped.
        {"screenshot", {"@", "1", "2", "3"}, {{"glReadPixels", 2, SIGINT}, {"rename", 2, SIGTERM}}, 0, SIGINT,
         {"wrote @/scene_1.png", "wrote @/scene_2.png", "screenshot: interrupted by SIGINT"},
         {"scene_1.png", "scene_2.png"}, "scene_2.png"},
        {"screenshot", {"@", "1", "2", "3"}, {{"glReadPixels", 2, SIGTERM}, {"rename", 2, SIGINT}}, 0, SIGTERM,
         {"wrote @/scene_1.png", "wrote @/scene_2.png", "screenshot: interrupted by SIGTERM"},
         {"scene_1.png", "scene_2.png"}, "scene_2.png"},
        // A signal before SDL starts and a second of its kind just after:
        // SDL found no handler to leave it to and took it over, so that the
        // second only queued a quit and the tool went on through start-up.
        {"screenshot", {"@", "1"}, {{"SDL_Init", 1, SIGTERM}, {"after_SDL_Init", 1, SIGTERM}}, 0, SIGTERM, {},
         {}, "scene_1.png"},
        {"contactsheet", {"@/sheet.png", "16"}, {{"SDL_Init", 1, SIGINT}, {"after_SDL_Init", 1, SIGINT}}, 0,
         SIGINT, {}, {}, "sheet.png"},
        // An ignored signal stays ignored: the run goes on to its end.
        {"screenshot", {"@", "1", "2"}, {{"glReadPixels", 2, SIGINT}}, SIGINT, 0,
         {"wrote @/scene_1.png", "wrote @/scene_2.png"}, {"scene_1.png", "scene_2.png"}, "scene_2.png"},
        // After the last step, as SDL closes down at exit: the tool has
        // nothing left to finish and ends by the signal at once.
        {"screenshot", {"@", "1", "2"}, {{"SDL_Quit", 1, SIGTERM}}, 0, SIGTERM,
         {"wrote @/scene_1.png", "wrote @/scene_2.png"}, {"scene_1.png", "scene_2.png"}, "scene_2.png"},
        {"screenshot", {"@", "1", "2"}, {{"SDL_Quit", 1, SIGINT}}, 0, SIGINT,
         {"wrote @/scene_1.png", "wrote @/scene_2.png"}, {"scene_1.png", "scene_2.png"}, "scene_2.png"},
        {"contactsheet", {"@/sheet.png", "16"}, {{"glReadPixels", 3, SIGINT}}, 0, SIGINT,
         {"contactsheet: interrupted by SIGINT"}, {}, "sheet.png"},
        {"contactsheet", {"--views", "@/sheet.png"}, {{"glReadPixels", 2, SIGTERM}}, 0, SIGTERM,
         {"contactsheet: interrupted by SIGTERM"}, {}, "sheet.png"},
        // The sheet is in its write: the write finishes.
        {"contactsheet", {"@/sheet.png", "16"}, {{"rename", 1, SIGTERM}}, 0, SIGTERM,
         {"contactsheet: interrupted by SIGTERM"}, {"sheet.png"}, "sheet.png"},
    };
    for (const stop_case &c : cases) {
        std::string dir = scratch_subdir("stop");
        write_file(dir + "/" + c.before, "before\n");
        bool shots = std::string(c.tool) == "screenshot";
        std::vector<std::string> words = shots ? small : std::vector<std::string>();
        words.insert(words.end(), c.words.begin(), c.words.end());
        SCOPED_TRACE(testing::Message() << c.tool << ", raising (call, signal number) " << raise_text(c.raises)
                                        << (c.ignored ? ", one ignored" : ""));

        child_result r = run_tool(shots ? screenshot : contactsheet, words, dir, c.raises, c.ignored);
        EXPECT_EQ(r.signal, c.ends_by) << "exit status " << r.exit_code << "\n" << r.output;
        if (!c.ends_by) {
            EXPECT_EQ(r.exit_code, 0) << r.output;
        }
        EXPECT_EQ(r.output.find("called after the signal"), std::string::npos) << "went on drawing\n" << r.output;
        std::vector<std::string> expected;
        for (std::string line : c.deeds) {
            if (line.find('@') != std::string::npos)
                line.replace(line.find('@'), 1, dir);
            expected.push_back(line);
        }
        EXPECT_EQ(deeds(r.output, c.tool), expected) << r.output;

        std::map<std::string, std::string> left = files_in(dir), kept = {{c.before, "before\n"}};
        for (const std::string &name : c.written)
            kept[name] = frames[name];
        EXPECT_EQ(left.size(), kept.size()) << "a temporary or a frame too many";
        for (const auto &[name, bytes] : kept)
            EXPECT_TRUE(left.count(name) && left[name] == bytes) << name << " torn, lost or not as it was";
    }
}

// The file writer holds the stop signals on its own thread only: another
// thread that took one with them open would end the tool in the middle of a
// write. Every thread but the main one, those SDL and the software renderer
// start as the window opens (as each drawing tool opens it) and a frame is
// drawn, has both blocked. The renderer is asked for worker threads whatever
// the environment says (the sanitizer stage runs it without); a driver that
// still starts none leaves nothing to check.
TEST(DrawingTools, OnlyTheMainThreadTakesTheStopSignals)
{
    struct opener {
        const char *tool;
        bool (*open)();
    };
    std::vector<opener> openers = {{"screenshot", [] {
                                        screen_width = 160;
                                        screen_height = 90;
                                        gfx_with_audio = 0;
                                        return gfx_open() == GFX_OK;
                                    }}};
#ifdef CONTACTSHEET_WINDOW
    openers.push_back({"contactsheet", [] { return contactsheet_window_open(160, 90) == 0; }});
#endif
    std::string threadless;
    for (const opener &o : openers) {
        child_result r = run_in_child([&] {
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("LP_NUM_THREADS", "2", 1);
            if (!o.open())
                return std::string("no window");
            glClear(GL_COLOR_BUFFER_BIT);
            glFinish();
            const unsigned long stop = 1ul << (SIGINT - 1) | 1ul << (SIGTERM - 1);
            int others = 0;
            std::string open;
            for (const fs::directory_entry &task : fs::directory_iterator("/proc/self/task")) {
                if (task.path().filename() == std::to_string(getpid()))
                    continue;
                others++;
                std::ifstream status(task.path() / "status");
                std::string name, line;
                unsigned long blocked = 0;
                while (std::getline(status, line)) {
                    if (line.rfind("Name:", 0) == 0)
                        name = line.substr(line.find_first_not_of(" \t", 5));
                    if (line.rfind("SigBlk:", 0) == 0)
                        blocked = std::stoul(line.substr(7), nullptr, 16);
                }
                if ((blocked & stop) != stop)
                    open += " " + name;
            }
            return std::string(!others ? "no other thread" : open.empty() ? "all blocked" : "open on:" + open);
        });
        if (r.output == "no other thread") {
            threadless += std::string(" ") + o.tool;
            continue;
        }
        EXPECT_EQ(r.output, "all blocked") << o.tool << "'s window";
    }
    if (!threadless.empty())
        GTEST_SKIP() << "the GL driver started no thread besides the main one, with the window of:" << threadless;
}
