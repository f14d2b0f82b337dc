// Running part of a test in a forked child (see child.h).
#include "support/child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

child_result run_in_child(const std::function<std::string()> &body)
{
    child_result result = {-1, "", 0};
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return result;
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        close(pipe_ends[0]);
        std::string text = body();
        for (size_t done = 0; done < text.size();) {
            ssize_t n = write(pipe_ends[1], text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += (size_t)n;
        }
        fflush(stdout);
        _exit(0);
    }
    close(pipe_ends[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, (size_t)n);
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

std::string run_command_in_child(const std::string &command, const std::function<void()> &setup)
{
    return run_in_child([&] {
               setup();
               FILE *pipe = popen((command + " 2>&1").c_str(), "r");
               if (!pipe)
                   return std::string("no shell\n");
               std::string output;
               char buffer[4096];
               for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                   output.append(buffer, n);
               int status = pclose(pipe);
               return std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "\n" + output;
           })
        .output;
}
