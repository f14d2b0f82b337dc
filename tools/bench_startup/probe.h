// The start-up steps of one run, timed by wrappers around the functions that
// start-up calls (see CMakeLists.txt): wall time and page faults of each.
//
// Depends on: the base clock, getrusage. Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct probe_step {
    std::string name;
    int depth;        // 0 for a step of its own, 1 for a part of the step above
    int calls;
    int64_t us;       // wall time
    int64_t faults;   // page faults of the whole process meanwhile
};

// In the order each step was first seen.
extern std::vector<probe_step> probe_steps;

// The process's page faults so far (minor and major, every thread).
int64_t probe_faults();

// Times its own lifetime into the step of that name (under the step open
// around it). A null name records nothing.
struct probe_span {
    explicit probe_span(const char *name);
    ~probe_span();
    const char *name;
    int64_t start_us, start_faults;
    probe_span *outer;
};

// The innermost open span's name, or "" when none is open.
const char *probe_open_step();
