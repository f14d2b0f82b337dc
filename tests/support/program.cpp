#include "support/program.h"

#include "support/support.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char **environ;

namespace {

x_server xvfb = {0, -1};
std::string display_name;

void stop_xvfb()
{
    if (xvfb.pid > 0) {
        kill(xvfb.pid, SIGTERM);
        waitpid(xvfb.pid, nullptr, 0);
    }
}

// In a child just forked: it gets the signal when the thread that forked it
// ends, however it ends (an abort, a crash, a test that returned early), so
// no server or program started from the main thread outlives the test binary.
void end_with_harness(int signal, pid_t harness)
{
    prctl(PR_SET_PDEATHSIG, signal);
    if (getppid() != harness)  // the harness ended before the call
        _exit(125);
}

// The text on the descriptor up to its first line feed, or all of it when
// it ends first.
std::string read_line(int fd)
{
    std::string text;
    char c;
    for (;;) {
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            return text;
        text += c;
    }
}

// The entries with these added or replaced.
std::vector<std::string> environment_with(const std::vector<std::string> &entries,
                                          const std::vector<std::string> &extra)
{
    std::vector<std::string> result;
    for (const std::string &entry : entries) {
        std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string &e : extra)
            replaced = replaced || e.compare(0, name.size(), name) == 0;
        if (!replaced)
            result.push_back(entry);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

std::vector<char *> pointers(std::vector<std::string> &texts)
{
    std::vector<char *> list;
    for (std::string &text : texts)
        list.push_back(&text[0]);
    list.push_back(nullptr);
    return list;
}

int run_count = 0;

size_t env_count()
{
    size_t count = 0;
    while (environ[count])
        count++;
    return count;
}

// How a server that wrote no display number ended, left unreaped for its
// later wait: as a rule it exited, which closed its end of the pipe, but the
// exit may take a moment to be seen.
std::string server_ending(pid_t pid)
{
    for (int tries = 0; tries < 500; tries++) {
        siginfo_t info = {};
        if (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return std::string("it cannot be waited for: ") + strerror(errno);
        if (info.si_pid == pid && info.si_code == CLD_EXITED)
            return "it exited with status " + std::to_string(info.si_status);
        if (info.si_pid == pid)
            return std::string("it was ended by ") + strsignal(info.si_status);
        sleep_seconds(0.01);
    }
    return "it still runs";
}

[[noreturn]] void xvfb_failed(const std::string &what, const std::string &log_path)
{
    fprintf(stderr, "Xvfb %s:\n%s", what.c_str(), read_file(log_path).c_str());
    abort();
}

// Runs a shell command on the private display.
int shell_command(const std::string &command)
{
    std::string line = "export DISPLAY=" + display_name + "; " + command;
    return system(line.c_str());
}

}  // namespace

void sleep_seconds(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

x_server x_server_start(const std::vector<std::string> &command, const std::string &log_path)
{
    int fds[2];
    if (pipe(fds) != 0)
        abort();
    std::vector<std::string> argv_texts = command;
    argv_texts.insert(argv_texts.end(), {"-displayfd", std::to_string(fds[1])});
    pid_t harness = getpid();
    x_server server = {fork(), -1};
    if (server.pid == 0) {
        end_with_harness(SIGTERM, harness);
        close(fds[0]);
        int log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log_fd, 1);
        dup2(log_fd, 2);
        std::vector<char *> argv = pointers(argv_texts);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the digits and the line feed apart, and stops when the
    // second write finds the pipe closed.
    std::string number = read_line(fds[0]);
    close(fds[0]);
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
        server.display = atoi(number.c_str());
    return server;
}

std::string private_display()
{
    if (xvfb.pid > 0)
        return display_name;
    std::string log_path = scratch_dir() + "/xvfb.log";
    xvfb = x_server_start({"Xvfb", "-screen", "0", "1280x720x24", "-noreset", "+extension", "GLX"},
                          log_path);
    atexit(stop_xvfb);
    if (xvfb.display < 0)
        xvfb_failed("gave no display number (" + server_ending(xvfb.pid) + ")", log_path);
    display_name = ":" + std::to_string(xvfb.display);
    // Ready when a client gets an answer.
    for (int tries = 0; tries < 200; tries++) {
        if (shell_command("xdotool getdisplaygeometry >/dev/null 2>&1") == 0)
            return display_name;
        sleep_seconds(0.05);
    }
    xvfb_failed("on " + display_name + " does not answer", log_path);
}

pid_t private_display_server() { return xvfb.pid; }

program_run program_start(const std::vector<std::string> &words, const std::string &directory,
                          const std::vector<std::string> &extra_env, program_stdout output)
{
    const char *binary = getenv("TESMIRA_BINARY");
    if (!binary)
        abort();
    program_run run;
    std::string stem = scratch_dir() + "/run" + std::to_string(++run_count);
    run.output_path = stem + ".out";
    run.audio_path = stem + ".raw";
    run.errors_path = stem + ".err";

    // Only X11: without it SDL would fall back to a text-mode driver.
    std::vector<std::string> env = {"DISPLAY=" + private_display(), "SDL_VIDEODRIVER=x11",
                                    "SDL_AUDIODRIVER=disk",
                                    "SDL_DISKAUDIOFILE=" + run.audio_path,
                                    // one 512-frame buffer's length: the clock runs in real time
                                    "SDL_DISKAUDIODELAY=10"};
    if (const char *preload = getenv("TESMIRA_PROGRAM_PRELOAD"))
        env.push_back(std::string("LD_PRELOAD=") + preload);
    std::vector<std::string> env_texts =
        environment_with(environment_with(std::vector<std::string>(environ, environ + env_count()), env),
                         extra_env);
    std::vector<std::string> argv_texts = {binary};
    argv_texts.insert(argv_texts.end(), words.begin(), words.end());

    int pipe_ends[2] = {-1, -1};
    if (output == PROGRAM_STDOUT_PIPE && pipe(pipe_ends) != 0)
        abort();
    run.output_pipe = pipe_ends[0];
    fflush(stdout);
    pid_t harness = getpid();
    run.pid = fork();
    if (run.pid == 0) {
        end_with_harness(SIGKILL, harness);
        int out = open(run.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(run.errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output == PROGRAM_STDOUT_PIPE ? pipe_ends[1] : out, 1);
        if (output == PROGRAM_STDOUT_CLOSED)
            close(1);
        dup2(err, 2);
        for (int fd : {out, err, pipe_ends[0], pipe_ends[1]})
            if (fd > 2)
                close(fd);
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        std::vector<char *> argv = pointers(argv_texts);
        std::vector<char *> envp = pointers(env_texts);
        execve(binary, argv.data(), envp.data());
        _exit(127);
    }
    if (pipe_ends[1] >= 0)
        close(pipe_ends[1]);
    return run;
}

std::string program_output(const program_run &run) { return read_file(run.output_path); }

std::string program_errors(const program_run &run) { return read_file(run.errors_path); }

bool program_running(const program_run &run) { return waitpid(run.pid, nullptr, WNOHANG) == 0; }

bool program_wait_output(const program_run &run, const std::string &text, double timeout_s)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    while (std::chrono::steady_clock::now() < end) {
        if (program_output(run).find(text) != std::string::npos)
            return true;
        if (kill(run.pid, 0) != 0)
            return false;
        sleep_seconds(0.02);
    }
    return false;
}

int program_wait_exit(program_run &run, double timeout_s)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(run.pid, &status, WNOHANG);
        if (done == run.pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() > end) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            return -1;
        }
        sleep_seconds(0.02);
    }
}

int program_run_to_end(const std::vector<std::string> &words, std::string *output,
                       const std::vector<std::string> &extra_env)
{
    program_run run = program_start(words, ".", extra_env);
    int status = program_wait_exit(run, 20.0);
    *output = program_output(run);
    return status;
}


void program_keys(const std::vector<std::string> &keys)
{
    // Sent to the window itself, not through the keyboard focus, which a
    // closed window of an earlier run may have left on the root window.
    std::string command = "xdotool search --sync --name '^tesmira$' key --window %1 --delay 50";
    for (const std::string &key : keys)
        command += " " + key;
    shell_command(command + " >/dev/null 2>&1");
}

std::vector<uint8_t> screenshot()
{
    std::string path = scratch_dir() + "/screen.rgb";
    shell_command("import -window root -depth 8 rgb:" + path + " 2>/dev/null");
    std::string bytes = read_file(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

double program_audio_seconds(const program_run &run)
{
    struct stat info;
    return stat(run.audio_path.c_str(), &info) == 0 ? info.st_size / 192000.0 : 0.0;
}

std::vector<int16_t> program_audio(const program_run &run)
{
    std::string bytes = read_file(run.audio_path);
    std::vector<int16_t> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}
