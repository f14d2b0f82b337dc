// The end-to-end harness's own start-up: the X server's display number read
// to the end of its line, a server that gave none reported as such, and no
// server or program left behind when the harness aborts.
#include "support/child.h"
#include "support/program.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

// Waits for a child (of this process or handed to it as the subreaper) to
// end; its wait status, or -1 when it still runs after timeout_s seconds
// (it is then killed).
int wait_child(pid_t pid, double timeout_s)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        sleep_seconds(0.02);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

TEST(XServerStart, ReadsTheDisplayNumberWrittenInTwoParts)
{
    // Like Xvfb: the digits, then (a while later) the line feed; a server
    // whose pipe was closed in between fails on the second write.
    const char *stand_in = "printf 93 >&\"$2\"; sleep 0.3; echo >&\"$2\" || exit 3";
    x_server server = x_server_start({"sh", "-c", stand_in, "sh"}, scratch_dir() + "/stand-in.log");
    EXPECT_EQ(server.display, 93);
    int status = wait_child(server.pid, 10.0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the stand-in's line feed found the pipe closed: status " << status;
}

TEST(XServerStart, NoNumberIsMinusOne)
{
    for (const char *stand_in : {"exit 0", "printf 'x1\\n' >&\"$2\""}) {
        x_server server = x_server_start({"sh", "-c", stand_in, "sh"}, scratch_dir() + "/none.log");
        EXPECT_EQ(server.display, -1) << stand_in;
        wait_child(server.pid, 10.0);
    }
}

// A server that ends before it writes a number: no display is named (there
// is none), only how the server ended and what it printed.
TEST(PrivateDisplay, AServerThatGivesNoNumberIsReportedWithHowItEnded)
{
    std::string bin = scratch_dir() + "/stand-in-bin", errors = scratch_dir() + "/stand-in.err";
    mkdir(bin.c_str(), 0755);
    write_file(bin + "/Xvfb", "#!/bin/sh\necho 'no screens found' >&2\nexit 3\n");
    ASSERT_EQ(chmod((bin + "/Xvfb").c_str(), 0755), 0);
    child_result child = run_in_child([&] {
        setenv("PATH", (bin + ":" + getenv("PATH")).c_str(), 1);
        dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        private_display();
        return std::string("a display");
    });
    EXPECT_EQ(child.signal, SIGABRT) << child.output;
    EXPECT_EQ(read_file(errors), "Xvfb gave no display number (it exited with status 3):\nno screens found\n");
}

TEST(ProgramHarness, ItsServerAndProgramEndWhenItAborts)
{
    // Orphans come to this process, which can then wait for them.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int pids[2];
    ASSERT_EQ(pipe(pids), 0);
    scratch_dir();  // made here, so this process removes it
    fflush(stdout);
    pid_t harness = fork();
    if (harness == 0) {
        setenv("TESMIRA_BINARY", "/bin/sleep", 1);
        private_display();
        program_run run = program_start({"600"});
        pid_t started[2] = {private_display_server(), run.pid};
        if (write(pids[1], started, sizeof started) != (ssize_t)sizeof started)
            _exit(1);
        abort();
    }
    close(pids[1]);
    pid_t started[2] = {0, 0};
    ASSERT_EQ(read(pids[0], started, sizeof started), (ssize_t)sizeof started);
    close(pids[0]);
    int status = wait_child(harness, 30.0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    const char *names[2] = {"Xvfb", "the program"};
    for (int i = 0; i < 2; i++)
        EXPECT_NE(wait_child(started[i], 10.0), -1) << names[i] << " outlived the harness";
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}
