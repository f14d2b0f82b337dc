// End-to-end test support: the real program run on a virtual display of its
// own, its standard output and the audio it played (SDL's disk driver),
// driven by xdotool and seen through screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// A private Xvfb (with GLX) for this test binary; the display name, e.g. ":93".
// Started on the first call, stopped at exit. Aborts, with a line and what
// Xvfb printed, when it gives no display number or does not answer.
std::string private_display();
// Its server's process id; 0 before the first private_display.
pid_t private_display_server();

// An X server started as the command followed by "-displayfd N",
// its output in log_path: its process id and the display number it wrote
// (-1 when it wrote none). Every server and program the harness starts gets
// SIGTERM or SIGKILL as soon as the thread that started it ends (the death
// signal, PR_SET_PDEATHSIG, belongs to that thread, not to the process):
// started from the main thread, they end with the test binary, however it
// ends.
struct x_server {
    pid_t pid;
    int display;
};
x_server x_server_start(const std::vector<std::string> &command, const std::string &log_path);

// Where the program's standard output goes.
enum program_stdout {
    PROGRAM_STDOUT_FILE,    // a file, read by program_output
    PROGRAM_STDOUT_CLOSED,  // nowhere: the descriptor is closed at start
    PROGRAM_STDOUT_PIPE,    // a pipe whose read end is output_pipe
};

struct program_run {
    pid_t pid;
    int output_pipe;          // the pipe's read end, or -1
    std::string output_path;  // standard output
    std::string errors_path;  // standard error
    std::string audio_path;   // raw 16-bit stereo at 48 kHz
};

// Starts TESMIRA_BINARY with these words in the working directory, on the
// private display, with the disk audio driver in real time. extra_env holds
// "NAME=value" entries that are added or replace inherited ones. When
// TESMIRA_PROGRAM_PRELOAD is set, it becomes the program's LD_PRELOAD (and
// only the program's: not the display's nor the tools').
program_run program_start(const std::vector<std::string> &words, const std::string &directory = ".",
                          const std::vector<std::string> &extra_env = {},
                          program_stdout output = PROGRAM_STDOUT_FILE);
// The standard output so far, and standard error.
std::string program_output(const program_run &run);
std::string program_errors(const program_run &run);
// Waits until the output holds text; false after timeout_s seconds or when
// the program has ended first.
bool program_wait_output(const program_run &run, const std::string &text, double timeout_s);
// The exit status (0..255), or -1 when it did not end within timeout_s seconds
// (it is then killed) or ended by a signal.
int program_wait_exit(program_run &run, double timeout_s);
bool program_running(const program_run &run);
// Runs to the end (a bad command line, a window that cannot open).
int program_run_to_end(const std::vector<std::string> &words, std::string *output,
                       const std::vector<std::string> &extra_env = {});

// Focuses the program's window and types these xdotool key names, in order.
void program_keys(const std::vector<std::string> &keys);
// The whole 1280 x 720 screen as RGB bytes, top row first.
std::vector<uint8_t> screenshot();

// Seconds of audio the program has played so far: the demo clock's pace.
double program_audio_seconds(const program_run &run);
// The recorded audio as interleaved 16-bit stereo frames (left, right).
std::vector<int16_t> program_audio(const program_run &run);

void sleep_seconds(double seconds);
