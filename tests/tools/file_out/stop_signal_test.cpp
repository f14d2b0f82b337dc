// A tool's stop on SIGINT or SIGTERM, at its end.
#include "stop_signal.h"
#include "support/child.h"
#include "support/support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

// stop_signal_end flushes standard output before a late signal can end the
// tool: flushed only on the way to a caught signal's line, a last unfinished
// line was lost (standard output is a file here, buffered as a pipe is).
TEST(StopSignal, WhatWasPrintedIsOutBeforeALateSignalEndsTheTool)
{
    for (int late : {SIGINT, SIGTERM}) {
        std::string said = scratch_dir() + "/late_said";
        child_result r = run_in_child([&] {
            int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            stop_signal_catch();
            printf("done, with no line end");
            stop_signal_end("tool");
            raise(late);
            return std::string("lived on");
        });
        EXPECT_EQ(r.signal, late) << strsignal(late) << ": " << r.output;
        EXPECT_EQ(read_file(said), "done, with no line end") << strsignal(late);
    }
}
