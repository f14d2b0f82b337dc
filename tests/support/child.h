// Running part of a test in a child process, for what may happen only once
// per process (opening the window) or must not touch the test's own process
// (a window that fails to open, changed environment variables).
#pragma once

#include <functional>
#include <string>

struct child_result {
    int exit_code;       // the child's exit status; -1 if it did not exit normally
    std::string output;  // the text the function returned
    int signal = 0;      // the signal that ended it, or 0
};

// Forks; the child runs `body`, sends back the text it returns and ends with
// _exit(0), so no exit handler of the copied process runs there. Call it only
// before this process has opened a window or started threads.
child_result run_in_child(const std::function<std::string()> &body);

// Runs a shell command from a child (run_in_child) after `setup` has run
// there, so that limits set by setup reach the command. The command's exit
// status (-1 unless it exited), a line feed, and what it wrote on standard
// output and standard error.
std::string run_command_in_child(const std::string &command, const std::function<void()> &setup);
