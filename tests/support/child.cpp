// Running part of a test in a forked child, and programs (see child.h).
#include "support/child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Forks with a pipe from the child; the child runs `in_child`, which must
// not return. Reads the pipe to its end, then waits for the child.
child_result fork_and_collect(const std::function<void(int pipe_end)> &in_child)
{
    // Exit code -1 and empty output are what a failed pipe, fork or wait returns.
    child_result result = {-1, "", 0};
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return result;
    // Flushing first keeps buffered text from being copied into the child and written twice.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(pipe_ends[0]);
        in_child(pipe_ends[1]);
        // Reached only if in_child returns; the child ends with 127 and never runs the parent's
        // test code.
        _exit(127);
    }
    // The parent closes its write end so read reaches end of file once the child's copies close.
    close(pipe_ends[1]);
    char buffer[4096];
    ssize_t n;
    // A failed fork leaves pid negative and skips the read.
    while (pid > 0 && (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, (size_t)n);
    close(pipe_ends[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

}  // namespace

child_result run_in_child(const std::function<std::string()> &body)
{
    // Capturing by reference is fine because the child runs the lambda before fork_and_collect
    // returns.
    return fork_and_collect([&](int pipe_end) {
        std::string text = body();
        // Loops over partial writes; a failing write stops sending, and the parent keeps what
        // arrived.
        for (size_t done = 0; done < text.size();) {
            ssize_t n = write(pipe_end, text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += (size_t)n;
        }
        // _exit skips stdio flushing, so text the body printed is flushed by hand.
        fflush(stdout);
        _exit(0);
    });
}

child_result run_program(const std::vector<std::string> &argv, const std::function<void()> &setup)
{
    return fork_and_collect([&](int pipe_end) {
        setup();
        // Standard output and standard error both go to the one pipe, after setup has run.
        dup2(pipe_end, 1);
        dup2(pipe_end, 2);
        close(pipe_end);
        std::vector<char *> words;
        for (const std::string &word : argv)
            words.push_back(const_cast<char *>(word.c_str()));
        words.push_back(nullptr);
        // On success nothing after this runs; a failed exec ends the child with 127.
        execvp(words[0], words.data());
        _exit(127);
    });
}

std::string run_command_in_child(const std::string &command, const std::function<void()> &setup)
{
    child_result result = run_program({"/bin/sh", "-c", command}, setup);
    // For example, a command printing "hi" and exiting 3 gives "3\nhi\n".
    return std::to_string(result.exit_code) + "\n" + result.output;
}
