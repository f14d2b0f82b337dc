// Running part of a test in a child process, for what may happen only once
// per process (opening the window) or must not touch the test's own process
// (a window that fails to open, changed environment variables), and running
// programs.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct child_result {
    int exit_code;       // the child's exit status; -1 if it did not exit normally
    std::string output;  // the text the function returned, or what the program wrote
    int signal = 0;      // the signal that ended it, or 0
};

// Forks; the child runs `body`, sends back the text it returns and ends with
// _exit(0), so no exit handler of the copied process runs there. Call it only
// before this process has opened a window or started threads.
child_result run_in_child(const std::function<std::string()> &body);

// Runs a program (looked up on PATH when the name has no slash) with these
// arguments in a forked child, after `setup` has run there, so that what
// setup sets (limits, environment variables, ignored signals) reaches the
// program. Its output is what it wrote on standard output and standard
// error, through one pipe.
child_result run_program(const std::vector<std::string> &argv, const std::function<void()> &setup = [] {});

// Runs a shell command with run_program. The command's exit status (-1
// unless it exited), a line feed, and what it wrote on standard output and
// standard error.
std::string run_command_in_child(const std::string &command, const std::function<void()> &setup);
