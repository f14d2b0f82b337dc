// The start-up benchmark where some of its runs fail. Its --before build is
// a stand-in script in a folder of its own (with a link to the real data/):
// it counts its runs, fails the ones a case names and runs the real program
// for the rest; a stand-in wvunpack first on the PATH does the same in that
// folder. The "after" side is this build's own, on the display. And where
// the figures cannot be written, and where a signal stops it (which needs
// no display: the stand-in's first run sends it).
#include "support/child.h"
#include "support/support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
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
    std::string wvunpack_fails;  // the same for its wvunpack runs, one a round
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

// A script that runs `first`, counts its runs in `counter` in its working
// folder, runs `fails` and then the real program.
void write_stand_in(const std::string &path, const std::string &first, const std::string &counter,
                    const std::string &fails, const std::string &real)
{
    write_file(path, "#!/bin/sh\n" + first +
                     "n=$(( $(cat " + counter + " 2>/dev/null || echo 0) + 1 )); echo $n >" + counter + "\n"
                     "case \"$MESA_SHADER_CACHE_DIR\" in */cold) kind=cold ;; *) kind=warm ;; esac\n" +
                     fails + "\nexec " + real + " \"$@\"\n");
    chmod(path.c_str(), 0755);
}

// The stand-in's folder, made afresh, its wvunpack in bin/.
std::string make_stand_in(const std::string &name, const stand_in_case &c, const std::string &real)
{
    std::string dir = scratch_subdir(name);
    std::filesystem::create_directory_symlink(TESMIRA_SOURCE_DIR "/data", dir + "/data");
    write_stand_in(dir + "/bench_startup", "", "count", c.fails, real);
    std::filesystem::create_directory(dir + "/bin");
    // The real one, bin/ off the PATH, at once for the after side's runs,
    // in the repository.
    write_stand_in(dir + "/bin/wvunpack", "PATH=${PATH#*:}\n[ -x ./bench_startup ] || exec wvunpack \"$@\"\n",
                   "wvunpack.count", c.wvunpack_fails, "wvunpack");
    return dir;
}

}  // namespace

TEST(BenchStartupGl, ARunThatFailsGivesItsOwnReasonAndNoFigure)
{
    std::string real = tool_binary("bench_startup", "bench_startup");
    if (real.empty())
        GTEST_SKIP() << "built without the tools";
    const stand_in_case cases[] = {
        {"every run ran", "", "", 1, 0, {"start-up, medians of 1 rounds;"}, {"failed", " of 1)", "rounds)", "-      -"}},
        // The child left before its log was open: the reason was the line
        // an earlier child had left there.
        {"its folder gone after the first run", "[ $n = 1 ] && { mv \"$PWD\" \"$PWD.gone\"; exit 0; }", "", 1, 1,
         {"bench_startup: before: no start-up ran to the end of its first frame: cannot enter @: "
          "No such file or directory\n"},
         {"medians"}},
        // "0 ms cold", "0.00 x cold" and a cold column of 0.0, status 0.
        {"every cold start-up failed", "[ $kind = cold ] && { echo cold start-up refused; exit 1; }", "", 1, 1,
         {"start-up, medians of 1 rounds (of fewer where a figure says so);",
          "| before    warm          cold (0 of 1) | after     warm          cold         \n",
          "       -      - |",
          "ms warm\nbefore: against the floor", "x warm (target: warm at most 1.8); warm ",
          "bench_startup: 1 of 7 runs failed; the first, in round 1, was before's cold start-up: "
          "cold start-up refused\n"},
         {" 0 ms", "0.00 x"}},
        // "0.00 x warm (target: warm at most 1.8)" and "music decode 0 ms
        // ... 0.00 x (target: at most 1.0)", status 0.
        {"a warm start-up failed in one round, wvunpack in the other",
         "[ $n = 2 ] && { echo warm start-up refused; exit 1; }",
         "[ $n = 2 ] && { echo wvunpack refused; exit 1; }", 2, 1,
         {"| before    warm (1 of 2) cold          | after     warm          cold         \n",
          "ms warm (1 of 2 rounds), ", "ms (1 of 2 rounds): ", "x cold (1 of 2 rounds) (target: warm at most 1.8)\n",
          "bench_startup: 2 of 14 runs failed; the first, in round 1, was before's warm start-up: "
          "warm start-up refused\n"},
         {"before: music decode", " 0 ms", "0.00 x", "-      -"}},
        // A table headed "medians of 4 rounds" from one, status 0.
        {"every start-up failed after the first round", "[ $n -gt 3 ] && { echo lost its display; exit 1; }", "",
         2, 1,
         {"start-up, medians of 2 rounds (of fewer where a figure says so);",
          "| before    warm (1 of 2) cold (1 of 2) | after     warm          cold         \n",
          "ms warm (1 of 2 rounds), ", "ms cold (1 of 2 rounds)\nbefore: against",
          "bench_startup: 2 of 14 runs failed; the first, in round 2, was before's warm start-up: "
          "lost its display\n"},
         {" 0 ms", "0.00 x", "-      -"}},
    };
    int row = 0;
    for (const stand_in_case &c : cases) {
        std::string dir = make_stand_in("stand_in_" + std::to_string(row++), c, real);
        child_result result = run_program({real, "--rounds", std::to_string(c.rounds), "--before", dir},
                                          [&] { setenv("PATH", (dir + "/bin:" + getenv("PATH")).c_str(), 1); });
        EXPECT_EQ(result.exit_code, c.status) << c.what << ":\n" << result.output;
        for (const std::string &line : c.said)
            EXPECT_NE(result.output.find(with_folder(line, dir)), std::string::npos)
                << c.what << ": no \"" << with_folder(line, dir) << "\" in:\n" << result.output;
        for (const std::string &text : c.not_said)
            EXPECT_EQ(result.output.find(text), std::string::npos)
                << c.what << ": \"" << text << "\" in:\n" << result.output;
    }
}

// The table went nowhere and the run ended 0.
TEST(BenchStartupGl, AFailedWriteOfTheFiguresFailsTheRun)
{
    std::string real = tool_binary("bench_startup", "bench_startup");
    if (real.empty())
        GTEST_SKIP() << "built without the tools";
    const struct {
        const char *redirect;
        const char *reason;
    } cases[] = {
        {">/dev/full", "No space left on device"},
        {">&-", "Bad file descriptor"},
    };
    for (const auto &c : cases) {
        std::string said = run_command_in_child("exec " + real + " --rounds 1 " + c.redirect, [] {});
        EXPECT_EQ(said.substr(0, 2), "1\n") << c.redirect << ": " << said;
        EXPECT_NE(said.find(std::string("bench_startup: cannot write the figures on standard output: ") +
                            c.reason + "\n"),
                  std::string::npos)
            << c.redirect << ": " << said;
    }
}

// Its temporary folder (bench_startup-XXXXXX, about 230 KB) was left every
// time. The stand-in sends the signal from the first run, then, still in
// flight, makes a folder in that one: removed before the child ended, the
// folder would be back.
TEST(BenchStartupGl, AStopSignalRemovesItsFolderOnceTheChildHasEnded)
{
    std::string real = tool_binary("bench_startup", "bench_startup");
    if (real.empty())
        GTEST_SKIP() << "built without the tools";
    for (const char *name : {"TERM", "INT"}) {
        stand_in_case c = {name,
                           std::string("[ $n = 1 ] && { dirname \"$MESA_SHADER_CACHE_DIR\" >folder; kill -") +
                               name + " $PPID; sleep 0.5; mkdir -p \"$(cat folder)/late\"; exit 0; }",
                           "", 1, 0, {}, {}};
        std::string dir = make_stand_in(std::string("stopped_") + name, c, real);
        child_result result = run_program({real, "--before", dir}, [] {
            signal(SIGINT, SIG_DFL);  // as in a terminal, whatever ran the test
            signal(SIGTERM, SIG_DFL);
        });
        EXPECT_EQ(result.signal, std::string(name) == "TERM" ? SIGTERM : SIGINT) << name << ": " << result.output;
        EXPECT_NE(result.output.find(std::string("bench_startup: interrupted by SIG") + name + "\n"),
                  std::string::npos)
            << result.output;
        std::string folder = read_file(dir + "/folder");
        ASSERT_EQ(folder.find("/tmp/bench_startup-"), 0u) << name << ": " << folder;
        EXPECT_FALSE(std::filesystem::exists(folder.substr(0, folder.size() - 1))) << name << ": " << folder;
    }
}
