// The message box is never shown here: its tests put a stand-in "xmessage"
// on PATH that writes down the arguments it was given.
#include "base/system.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

// Death tests match the child's stderr, so this sink writes each log line there and flushes it
// before the process is killed by the signal.
static void stderr_sink(const char *line)
{
    fprintf(stderr, "%s\n", line);
    fflush(stderr);
}

TEST(DbgAssert, TrueChecksReturnSilently)
{
    log_capture_install();
    log_capture_clear();
    // Every non-zero value counts as true, negative ones and INT32_MIN included, so the capture
    // must stay empty.
    for (int32_t test : {1, -1, 2, INT32_MIN})
        dbg_assert("src/x.cpp", 12, test, "never");
    EXPECT_TRUE(log_capture_lines().empty());
}

TEST(DbgAssertDeathTest, FailedCheckLogsOneLineAndStops)
{
    // The regex is anchored at both ends: exactly one line of an 8-hex-digit stamp, the "assert"
    // tag, "file(line): message". If dbg_assert returned, "still running" and exit(0) would break
    // both the output match and the expected SIGILL.
    EXPECT_EXIT(
        {
            log_add_sink(stderr_sink);
            dbg_assert("src/x.cpp", 12, 0, "value out of range");
            fprintf(stderr, "still running\n");
            exit(0);
        },
        testing::KilledBySignal(SIGILL), "^\\[[0-9a-f]{8}\\]\\[assert\\]: src/x\\.cpp\\(12\\): value out of range\n$");
}

TEST(DbgBreakDeathTest, StopsAtTheCall)
{
    // dbg_break must end the process with SIGILL and print nothing, so the empty regex fails if
    // the print after it runs.
    EXPECT_EXIT(
        {
            dbg_break();
            fprintf(stderr, "still running\n");
        },
        testing::KilledBySignal(SIGILL), "^$");
}

TEST(Msgbox, ArgumentsKeepTheOptionsAndTextsAsTheyAre)
{
    // One slot more than the count, for the closing null. Slots 3 and 4 are compared as pointers,
    // so the texts arrive unquoted and unescaped, quotes and shell syntax included.
    const char *arguments[MSGBOX_ARGUMENT_COUNT + 1];
    const char *title = "it's \"quoted\"";
    const char *text = "'; rm -rf / #";
    msgbox_arguments(title, text, arguments);
    EXPECT_STREQ(arguments[0], "xmessage");
    EXPECT_STREQ(arguments[1], "-center");
    EXPECT_STREQ(arguments[2], "-title");
    EXPECT_EQ(arguments[3], title);
    EXPECT_EQ(arguments[4], text);
    EXPECT_EQ(arguments[5], nullptr);
}

// Makes one directory the whole PATH for one test.
class PathScope {
public:
    explicit PathScope(const std::string &path) : saved(getenv("PATH"))
    {
        setenv("PATH", path.c_str(), 1);
    }
    // Restoring in the destructor keeps PATH right for later tests even when an expectation fails.
    ~PathScope() { setenv("PATH", saved.c_str(), 1); }

private:
    std::string saved;
};

class MsgboxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { log_capture_install(); }
    void SetUp() override
    {
        // Cleared per test, so logged() sees only this test's lines.
        log_capture_clear();
        bin = scratch_dir() + "/msgbox-bin";
        mkdir(bin.c_str(), 0755);
        record = scratch_dir() + "/msgbox-arguments";
        // The stand-in writes each argument on a line of its own and exits
        // with the status the test asks for.
        write_file(bin + "/xmessage", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record +
                                          "'\nexit ${MSGBOX_TEST_STATUS:-0}\n");
        chmod((bin + "/xmessage").c_str(), 0755);
    }
    std::string logged() const
    {
        // An empty string when zero or several lines were logged, so an extra line fails the
        // comparison.
        return log_capture_lines().size() == 1 ? log_without_time(log_capture_lines()[0]) : "";
    }
    std::string bin, record;
};

TEST_F(MsgboxTest, RunsTheUtilityWithoutAShell)
{
    PathScope path(bin);
    unsetenv("MSGBOX_TEST_STATUS");
    // $HOME, backticks, quotes and ";" come back literally in the record, so no shell expanded
    // them; the script's exit 0 logs result 0.
    gui_msgbox("Title's $HOME", "line `one`\n'two' ; exit 3");
    EXPECT_EQ(read_file(record), "-center\n-title\nTitle's $HOME\nline `one`\n'two' ; exit 3\n");
    EXPECT_EQ(logged(), "[gui/msgbox]: result = 0");
}

TEST_F(MsgboxTest, EmptyTextsAreTwoEmptyArguments)
{
    PathScope path(bin);
    unsetenv("MSGBOX_TEST_STATUS");
    // Two empty texts still arrive as two empty lines after -title.
    gui_msgbox("", "");
    EXPECT_EQ(read_file(record), "-center\n-title\n\n\n");
}

TEST_F(MsgboxTest, LongTextsAreHandedOverWhole)
{
    PathScope path(bin);
    unsetenv("MSGBOX_TEST_STATUS");
    std::string title(600, 't'), text(600, 'x');
    gui_msgbox(title.c_str(), text.c_str());
    EXPECT_EQ(read_file(record), "-center\n-title\n" + title + "\n" + text + "\n");
}

TEST_F(MsgboxTest, LogsTheWaitStatus)
{
    PathScope path(bin);
    setenv("MSGBOX_TEST_STATUS", "3", 1);
    gui_msgbox("t", "x");
    unsetenv("MSGBOX_TEST_STATUS");
    // A wait status keeps the exit code in its high byte: 3 × 256 = 768.
    EXPECT_EQ(logged(), "[gui/msgbox]: result = 768");  // exit code 3, shifted

    // No utility on PATH: a status as a shell gives for a missing command.
    log_capture_clear();
    PathScope empty(scratch_dir() + "/no-such-dir");
    gui_msgbox("t", "x");
    // 127 × 256 = 32512, 127 being a shell's exit code for a command not found. The two scopes end
    // in reverse order, restoring bin and then the first PATH.
    EXPECT_EQ(logged(), "[gui/msgbox]: result = 32512");
}
