// Start-up time: the program's own start-up, step by step, up to the end of
// its first frame, with a warm and a cold shader cache, against a floor
// measured in the same round: an empty window's first frame (the same window
// opening, one clear, one swap) plus the WavPack tool decoding the same music
// file, since start-up decodes the whole music before the first frame. The
// music's decode is also set against the tool's run: an in-process step
// against a whole process. Every figure comes from separate processes started
// in turn, round after round, so that all of them meet the same load of the
// machine; medians are quoted, ratios pair the runs of one round. A step that
// no run entered (its function renamed, re-typed or called inside its own
// object file, so that the linker's wrapper never sees the call) is named and
// fails the run rather than reading 0 ms. Where every run of one kind
// failed (no display, say), or a build's folder holds no music or no
// program, there is nothing to measure: one line says why, and no table is
// printed. Where only some failed, every figure comes from the runs that
// ran: one that holds fewer rounds than ran says how many, one no round
// gave is left out (dashes in the table), and a last line says how many
// runs failed and why the first did; the status is then 1. So it is where
// the figures could not be written on standard output, after a line on
// standard error.
//
// Usage: bench_startup [--rounds N] [--before DIR]  (from the repository
// root, on a display; scripts/bench.sh starts a virtual one). --before runs
// DIR/bench_startup in DIR (with its own data/) beside this one, for a
// before-and-after table. Any other word, an option without its value, or
// rounds that are no whole number from 1 up get the usage and status 2.
// Children: bench_startup --show|--empty RESULT.
// The children play on SDL's dummy audio driver unless SDL_AUDIODRIVER names
// one: a sound card is not needed, and probing for a missing one prints the
// sound library's errors.
// SIGINT or SIGTERM stops it once the child in flight has ended (the
// program's children finish their first frame, whose SDL only queues a quit
// on either): its folder is removed, and it ends by the signal after a line.
// Depends on: the whole demo library, the probe (probe.h), wvunpack, the
// tools' stop on a signal (stop_signal.h).
#include "base/system.h"
#include "probe.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "stop_signal.h"
#include "sys.h"

#include <GL/gl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- children ---------------------------------------------------------------

void write_result(const char *path, int64_t main_us, int64_t ready_us, int64_t end_us)
{
    FILE *out = fopen(path, "w");
    if (!out)
        return;
    fprintf(out, "main %lld\nready %lld\nend %lld\n", (long long)main_us, (long long)ready_us,
            (long long)end_us);
    for (const probe_step &step : probe_steps)
        fprintf(out, "step\t%s\t%d\t%d\t%lld\t%lld\n", step.name.c_str(), step.depth, step.calls,
                (long long)step.us, (long long)step.faults);
    fclose(out);
}

// The program's start-up and first frame, as its entry point runs them.
int child_show(const char *result)
{
    int64_t main_us = clock_now_us();
    char name[] = "tesmira";
    char *argv[] = {name, nullptr};
    shell_options options;
    if (shell_start(1, argv, &options) != SHELL_READY)
        return 1;
    int64_t ready_us = clock_now_us();
    {
        probe_span span("first frame");
        frame_step(options.scene_only);
    }
    write_result(result, main_us, ready_us, clock_now_us());
    return 0;
}

// The floor: the same window, one cleared frame presented.
int child_empty(const char *result)
{
    int64_t main_us = clock_now_us();
    log_add_stdout_sink();  // a window that fails says why
    if (gfx_open() != 0)
        return 1;
    int64_t ready_us = clock_now_us();
    {
        probe_span span("first frame");
        gfx_reset_state();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gfx_swap();
    }
    write_result(result, main_us, ready_us, clock_now_us());
    return 0;
}

// ---- the launcher -----------------------------------------------------------

// The launcher's temporary folder (about 230 KB): a SIGINT or SIGTERM
// removes it once the child in flight has ended.
std::string scratch_in_use;

struct run_result {
    bool ok = false;
    std::string failure;        // why not, when not ok
    double launch_ms = 0;       // launch to main
    double ready_ms = 0;        // launch to the end of start-up
    double first_frame_ms = 0;  // launch to the end of the first frame
    int64_t faults = 0;         // the whole process's
    std::map<std::string, std::pair<double, int64_t>> steps;  // ms, faults
};

std::string self_path()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    path[n > 0 ? n : 0] = 0;
    return path;
}

// The last line a child printed, or how it ended when it printed nothing.
std::string failure_of(const std::string &log, int status)
{
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line, '\n')) {
        size_t overwritten = line.rfind('\r');  // a progress line, drawn over in place
        if (overwritten != std::string::npos)
            line.erase(0, overwritten + 1);
        line.erase(line.find_last_not_of(" \t") + 1);
        if (!line.empty())
            last = line;
    }
    if (!last.empty())
        return last;
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status)) + ", nothing printed";
}

// Runs argv in dir with extra environment; its output, both streams, to log.
// The wall time from just before the start, and the child's page faults; if
// it fails, why.
bool spawn(const std::vector<std::string> &args, const std::string &dir,
           const std::vector<std::string> &env, const std::string &log, int64_t *start_us,
           double *wall_ms, int64_t *faults, std::string *failure)
{
    *start_us = clock_now_us();
    pid_t pid = fork();
    if (pid == 0) {
        // The log first: every failure below is its own last line there.
        if (!freopen(log.c_str(), "w", stdout) || dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
            _exit(127);
        if (chdir(dir.c_str()) != 0) {
            fprintf(stderr, "cannot enter %s: %s\n", dir.c_str(), strerror(errno));
            _exit(127);
        }
        for (const std::string &e : env)
            putenv(strdup(e.c_str()));
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        fprintf(stderr, "cannot run %s: %s\n", argv[0], strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
        *failure = std::string("cannot start ") + args[0] + ": " + strerror(errno);
        return false;
    }
    *wall_ms = (clock_now_us() - *start_us) / 1000.0;
    *faults = usage.ru_minflt + usage.ru_majflt;
    if (stop_signal_caught()) {
        // Before any line: standard error may be a pipe whose reader the
        // same signal ended.
        std::filesystem::remove_all(scratch_in_use);
        fprintf(stderr, "\r                    \r");
        stop_signal_end("bench_startup");
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    *failure = failure_of(log, status);
    return false;
}

// The children's environment: their shader cache, and the audio driver.
std::vector<std::string> child_env(const std::string &cache)
{
    std::vector<std::string> env = {"MESA_SHADER_CACHE_DIR=" + cache};
    if (!getenv("SDL_AUDIODRIVER"))
        env.push_back("SDL_AUDIODRIVER=dummy");
    return env;
}

run_result run_child(const std::string &binary, const char *mode, const std::string &dir,
                     const std::string &cache, const std::string &scratch)
{
    run_result r;
    std::string result = scratch + "/result.txt";
    std::filesystem::remove(result);
    int64_t start = 0;
    double wall = 0;
    if (!spawn({binary, mode, result}, dir, child_env(cache), scratch + "/stdout.txt", &start, &wall,
               &r.faults, &r.failure))
        return r;
    std::ifstream in(result);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "step") {
            std::string name;
            std::getline(std::istringstream(line.substr(5)), name, '\t');
            std::istringstream rest(line.substr(5 + name.size()));
            int depth, calls;
            long long us, faults;
            rest >> depth >> calls >> us >> faults;
            r.steps[name] = {us / 1000.0, faults};
            continue;
        }
        long long at = 0;
        words >> at;
        double ms = (at - start) / 1000.0;
        if (key == "main")
            r.launch_ms = ms;
        else if (key == "ready")
            r.ready_ms = ms;
        else if (key == "end") {
            r.first_frame_ms = ms;
            r.ok = true;
        }
    }
    if (!r.ok)
        r.failure = "it ended 0 without its result";
    return r;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One run of the floor's command-line decoder (wvunpack) in a round.
struct tool_run {
    bool ok = false;
    std::string failure;  // why not, when not ok
    double ms = 0;  // the whole process's wall time
    int64_t faults = 0;
};

// One program under test: a build and the directory it runs in, and its runs
// round by round (index i of every list is round i).
struct variant {
    std::string label, binary, dir;
    std::string warm_cache;
    std::vector<run_result> warm, cold;
    std::vector<tool_run> wvunpack;
};

variant make_variant(const std::string &label, const std::string &binary, const std::string &dir,
                     const std::string &scratch)
{
    variant v;
    v.label = label;
    v.binary = binary;
    v.dir = dir;
    v.warm_cache = scratch + "/warm-" + label;
    return v;
}

const char *const step_order[] = {"window", "pictures", "png decode", "mipmaps",
                                  "scene program", "normals", "post-process", "programs",
                                  "music decode", "audio device", "first frame", "scene pass",
                                  "post-process pass", "rebuild", "paper pass", "fade-in pass",
                                  "present"};

// A part of the step above it (indented), or a part of that part.
int part_depth(const std::string &name)
{
    if (name == "rebuild")
        return 2;
    for (const char *part : {"png decode", "mipmaps", "programs", "scene pass", "post-process pass",
                             "paper pass", "fade-in pass", "present"})
        if (name == part)
            return 1;
    return 0;
}

bool is_part(const std::string &name) { return part_depth(name) > 0; }

// The figure of each run that ran.
template <typename F> std::vector<double> figures_of(const std::vector<run_result> &runs, F f)
{
    std::vector<double> v;
    for (const run_result &r : runs)
        if (r.ok)
            v.push_back(f(r));
    return v;
}

// How many rounds a median holds, said only where that is fewer than ran.
std::string rounds_held(size_t held, size_t rounds)
{
    if (held == rounds)
        return "";
    return " (" + std::to_string(held) + " of " + std::to_string(rounds) + " rounds)";
}

// A median as a line quotes it; empty where no round gave one, and the
// line leaves the figure out rather than print 0.
std::string quoted(const std::vector<double> &v, size_t rounds, const char *format)
{
    if (v.empty())
        return "";
    char text[64];
    snprintf(text, sizeof text, format, median(v));
    return text + rounds_held(v.size(), rounds);
}

std::string joined(const std::string &a, const std::string &b)
{
    return a.empty() || b.empty() ? a + b : a + ", " + b;
}

double step_ms(const run_result &r, const std::string &name)
{
    auto it = r.steps.find(name);
    return it == r.steps.end() ? 0 : it->second.first;
}

double step_faults(const run_result &r, const std::string &name)
{
    auto it = r.steps.find(name);
    return it == r.steps.end() ? 0 : (double)it->second.second;
}

// Start-up time outside the timed steps (option parsing, the log sink, ...).
double other_ms(const run_result &r)
{
    double steps = 0;
    for (const auto &s : r.steps)
        if (!is_part(s.first) && s.first != "first frame")
            steps += s.second.first;
    return r.ready_ms - r.launch_ms - steps;
}

// A column's heading says how many of the rounds its medians hold where
// some failed; a column none of whose runs ran holds dashes.
void print_steps(const std::vector<variant> &variants)
{
    auto held = [](const std::vector<run_result> &runs) {
        size_t ran = std::count_if(runs.begin(), runs.end(), [](const run_result &r) { return r.ok; });
        return ran == runs.size() ? "" : "(" + std::to_string(ran) + " of " +
                                             std::to_string(runs.size()) + ")";
    };
    printf("%-24s", "step (median ms, faults)");
    for (const variant &v : variants)
        printf(" | %-9s warm %8s cold %8s", v.label.c_str(), held(v.warm).c_str(),
               held(v.cold).c_str());
    printf("\n");
    auto row = [&](const char *name, auto ms, auto faults) {
        printf("%-24s", name);
        for (const variant &v : variants) {
            printf(" | %9s", "");
            for (const std::vector<run_result> *runs : {&v.warm, &v.cold}) {
                std::vector<double> times = figures_of(*runs, ms);
                if (times.empty())
                    printf(" %7s %6s", "-", "-");
                else
                    printf(" %7.1f %6.0f", median(times), median(figures_of(*runs, faults)));
            }
        }
        printf("\n");
    };
    row("launch to main", [](const run_result &r) { return r.launch_ms; },
        [](const run_result &) { return 0.0; });
    for (const char *name : step_order) {
        std::string label = std::string(2 * part_depth(name), ' ') + name;
        std::string n = name;
        row(label.c_str(), [&](const run_result &r) { return step_ms(r, n); },
            [&](const run_result &r) { return step_faults(r, n); });
        if (n == "audio device")
            row("other start-up", other_ms, [](const run_result &) { return 0.0; });
    }
    row("whole process", [](const run_result &r) { return r.first_frame_ms; },
        [](const run_result &r) { return (double)r.faults; });
    printf("(faults of the whole process are counted to its exit)\n");
}

// Medians over the rounds in which every run that a figure needs succeeded.
struct round_figures {
    std::vector<double> warm_vs_floor, cold_vs_floor, warm_vs_empty, floor_ms;
    std::vector<double> decode_ms, decode_faults, wvunpack_ms, wvunpack_faults, decode_ratio;
};

round_figures pair_rounds(const variant &v, const std::vector<run_result> &empty)
{
    round_figures f;
    for (size_t i = 0; i < empty.size(); i++) {
        const tool_run &tool = v.wvunpack[i];
        if (tool.ok) {
            f.wvunpack_ms.push_back(tool.ms);
            f.wvunpack_faults.push_back((double)tool.faults);
        }
        if (tool.ok && v.warm[i].ok) {
            double decode = step_ms(v.warm[i], "music decode");
            f.decode_ms.push_back(decode);
            f.decode_faults.push_back(step_faults(v.warm[i], "music decode"));
            f.decode_ratio.push_back(decode / tool.ms);
        }
        if (!empty[i].ok || !tool.ok)
            continue;
        double floor = empty[i].first_frame_ms + tool.ms;
        f.floor_ms.push_back(floor);
        if (v.warm[i].ok) {
            f.warm_vs_floor.push_back(v.warm[i].first_frame_ms / floor);
            f.warm_vs_empty.push_back(v.warm[i].first_frame_ms / empty[i].first_frame_ms);
        }
        if (v.cold[i].ok)
            f.cold_vs_floor.push_back(v.cold[i].first_frame_ms / floor);
    }
    return f;
}

void print_against_floor(const variant &v, const std::vector<run_result> &empty)
{
    round_figures f = pair_rounds(v, empty);
    const char *name = v.label.c_str();
    size_t rounds = empty.size();
    auto first_frame = [](const run_result &r) { return r.first_frame_ms; };
    printf("%s: launch to the end of the first frame %s\n", name,
           joined(quoted(figures_of(v.warm, first_frame), rounds, "%.0f ms warm"),
                  quoted(figures_of(v.cold, first_frame), rounds, "%.0f ms cold"))
               .c_str());
    // A ratio only where both its sides ran in one round.
    if (!f.floor_ms.empty()) {
        printf("%s: against the floor (the empty window's first frame plus wvunpack on the same "
               "file, same round) of %s",
               name, quoted(f.floor_ms, rounds, "%.0f ms").c_str());
        std::string ratios = joined(quoted(f.warm_vs_floor, rounds, "%.2f x warm"),
                                    quoted(f.cold_vs_floor, rounds, "%.2f x cold"));
        if (!ratios.empty())
            printf(": %s (target: warm at most 1.8)", ratios.c_str());
        if (!f.warm_vs_empty.empty())
            printf("; warm %s the empty window alone", quoted(f.warm_vs_empty, rounds, "%.2f x").c_str());
        printf("\n");
    }
    if (!f.decode_ms.empty())
        printf("%s: music decode %.0f ms (%.0f faults)%s, a step inside the program, against "
               "wvunpack on the same file %.0f ms (%.0f faults)%s, a whole process with its start "
               "and exit: %s (target: at most 1.0)\n",
               name, median(f.decode_ms), median(f.decode_faults),
               rounds_held(f.decode_ms.size(), rounds).c_str(), median(f.wvunpack_ms),
               median(f.wvunpack_faults), rounds_held(f.wvunpack_ms.size(), rounds).c_str(),
               quoted(f.decode_ratio, rounds, "%.2f x").c_str());
}

// Every step is entered in every start-up that ran to its first frame: one
// that never was is reported rather than printed as 0 ms.
bool steps_entered(const variant &v)
{
    std::vector<const run_result *> runs;
    for (const std::vector<run_result> *list : {&v.warm, &v.cold})
        for (const run_result &r : *list)
            if (r.ok)
                runs.push_back(&r);
    bool all = true;
    for (const char *name : step_order) {
        size_t missing = 0;
        for (const run_result *r : runs)
            missing += r->steps.count(name) == 0;
        if (missing == 0)
            continue;
        printf("%s: step \"%s\" never entered in %zu of %zu start-ups: its wrapper did not see "
               "the call (the function renamed, re-typed or called inside its own object file?)\n",
               v.label.c_str(), name, missing, runs.size());
        all = false;
    }
    return all;
}

// The first of the runs where none of them succeeded; null where one did.
template <typename Run> const Run *first_failure(const std::vector<Run> &runs)
{
    for (const Run &r : runs)
        if (r.ok)
            return nullptr;
    return runs.empty() ? nullptr : &runs[0];
}

// Where every run of one kind failed, which kind and the first one's reason;
// empty where each kind ran at least once.
std::string every_run_failed(const std::vector<variant> &variants, const std::vector<run_result> &empty)
{
    if (const run_result *r = first_failure(empty))
        return "no empty window ran to the end of its first frame: " + r->failure;
    for (const variant &v : variants) {
        std::vector<run_result> startups = v.warm;
        startups.insert(startups.end(), v.cold.begin(), v.cold.end());
        if (const run_result *r = first_failure(startups))
            return v.label + ": no start-up ran to the end of its first frame: " + r->failure;
        if (const tool_run *r = first_failure(v.wvunpack))
            return v.label + ": wvunpack failed in every round: " + r->failure;
    }
    return "";
}

// How many of the rounds' runs failed, and the first of them to fail with
// its reason; empty where all ran.
std::string some_runs_failed(const std::vector<variant> &variants, const std::vector<run_result> &empty)
{
    size_t runs = 0, failed = 0;
    std::string first;
    auto count = [&](bool ok, const std::string &failure, size_t round, const std::string &what) {
        runs++;
        if (!ok && !failed++)
            first = "in round " + std::to_string(round + 1) + ", was " + what + ": " + failure;
    };
    for (size_t i = 0; i < empty.size(); i++) {
        count(empty[i].ok, empty[i].failure, i, "the empty window");
        for (const variant &v : variants) {
            count(v.warm[i].ok, v.warm[i].failure, i, v.label + "'s warm start-up");
            count(v.cold[i].ok, v.cold[i].failure, i, v.label + "'s cold start-up");
            count(v.wvunpack[i].ok, v.wvunpack[i].failure, i, v.label + "'s wvunpack");
        }
    }
    if (!failed)
        return "";
    return std::to_string(failed) + " of " + std::to_string(runs) + " runs failed; the first, " + first;
}

int usage()
{
    fprintf(stderr, "usage: bench_startup [--rounds N] [--before DIR]\n");
    return 2;
}

// A whole word of decimal digits, from 1 to INT_MAX: "abc", "0", "-3" and
// "5x" are no count of rounds.
bool parse_rounds(const char *text, int *rounds)
{
    char *end;
    errno = 0;
    long n = strtol(text, &end, 10);
    if (!isdigit((unsigned char)text[0]) || *end || errno || n < 1 || n > INT_MAX)
        return false;
    *rounds = (int)n;
    return true;
}

int launcher(int argc, char **argv)
{
    int rounds = 10;
    std::string before;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--rounds") && i + 1 < argc && parse_rounds(argv[i + 1], &rounds))
            i++;
        else if (!strcmp(argv[i], "--before") && i + 1 < argc && argv[i + 1][0])
            before = argv[++i];
        else
            return usage();
    }
    char pattern[] = "/tmp/bench_startup-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    std::string scratch = pattern;
    scratch_in_use = scratch;
    std::string here = std::filesystem::current_path();

    std::vector<variant> variants;
    if (!before.empty()) {
        std::string dir = std::filesystem::absolute(before);
        variants.push_back(make_variant("before", dir + "/bench_startup", dir, scratch));
    }
    variants.push_back(make_variant(before.empty() ? "now" : "after", self_path(), here, scratch));
    for (const variant &v : variants) {
        // Start-up goes on without its data: it would time another program.
        if (access((v.dir + "/data/music.wv").c_str(), R_OK) != 0) {
            fprintf(stderr, "bench_startup: no data/music.wv in %s: %s (run it from the repository "
                            "root after a build; --before names a folder with its own data/)\n",
                    v.dir.c_str(), strerror(errno));
            std::filesystem::remove_all(scratch);
            return 1;
        }
        // Every round would run, each of its start-ups failing.
        if (access(v.binary.c_str(), X_OK) != 0) {
            fprintf(stderr, "bench_startup: cannot run %s: %s (--before names a folder with a "
                            "build's bench_startup and its data/)\n",
                    v.binary.c_str(), strerror(errno));
            std::filesystem::remove_all(scratch);
            return 1;
        }
    }

    // Prime each warm cache, and the file cache, once.
    for (variant &v : variants)
        run_child(v.binary, "--show", v.dir, v.warm_cache, scratch);
    run_child(self_path(), "--empty", here, scratch + "/warm-empty", scratch);

    std::vector<run_result> empty;
    for (int round = 0; round < rounds; round++) {
        fprintf(stderr, "\rround %d of %d", round + 1, rounds);
        empty.push_back(run_child(self_path(), "--empty", here, scratch + "/warm-empty", scratch));
        for (variant &v : variants) {
            v.warm.push_back(run_child(v.binary, "--show", v.dir, v.warm_cache, scratch));
            std::string cold = scratch + "/cold";
            std::filesystem::remove_all(cold);
            v.cold.push_back(run_child(v.binary, "--show", v.dir, cold, scratch));
            std::filesystem::remove_all(cold);
            int64_t start;
            tool_run tool;
            tool.ok = spawn({"wvunpack", "-q", "-y", "data/music.wv", "-o", "/dev/null"}, v.dir, {},
                            scratch + "/wvunpack.txt", &start, &tool.ms, &tool.faults, &tool.failure);
            v.wvunpack.push_back(tool);
        }
    }
    fprintf(stderr, "\r                    \r");
    std::string failed = every_run_failed(variants, empty);
    if (!failed.empty()) {
        fprintf(stderr, "bench_startup: %s\n", failed.c_str());
        std::filesystem::remove_all(scratch);
        return 1;
    }

    failed = some_runs_failed(variants, empty);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("\nstart-up, medians of %d rounds%s; machine load %.1f (1 min) on %ld cores\n\n", rounds,
           failed.empty() ? "" : " (of fewer where a figure says so)", load[0],
           sysconf(_SC_NPROCESSORS_ONLN));
    print_steps(variants);

    printf("\nempty window, launch to the end of its first frame: %s\n",
           quoted(figures_of(empty, [](const run_result &r) { return r.first_frame_ms; }),
                  empty.size(), "%.0f ms")
               .c_str());
    bool all_entered = true;
    for (const variant &v : variants) {
        print_against_floor(v, empty);
        all_entered = steps_entered(v) && all_entered;
    }
    // A table lost to a full disk or a closed output is no result.
    bool printed = fflush(stdout) == 0 && !ferror(stdout);
    int print_error = errno;
    std::filesystem::remove_all(scratch);
    if (!failed.empty())
        fprintf(stderr, "bench_startup: %s\n", failed.c_str());
    if (!printed)
        fprintf(stderr, "bench_startup: cannot write the figures on standard output: %s\n",
                strerror(print_error));
    return all_entered && failed.empty() && printed ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && !strcmp(argv[1], "--show"))
        return child_show(argv[2]);
    if (argc == 3 && !strcmp(argv[1], "--empty"))
        return child_empty(argv[2]);
    stop_signal_catch();
    int status = launcher(argc, argv);
    stop_signal_end("bench_startup");
    return status;
}
