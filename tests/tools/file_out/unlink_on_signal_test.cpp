// The removal of an armed file on SIGINT or SIGTERM beside other handlers:
// the one that was there before, a tool's stop_signal, and threads. The
// handler is installed at the first arm, over what was there: every case
// runs in a child of this process, which never arms a file itself.
#include "file_out.h"
#include "stop_signal.h"
#include "support/child.h"
#include "support/support.h"
#include "unlink_on_signal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

int notes = -1;

// An earlier handler: notes whether SIGUSR1, in its mask, was blocked while
// it ran.
void note_mask(int)
{
    sigset_t now;
    pthread_sigmask(SIG_SETMASK, nullptr, &now);
    const char *line = sigismember(&now, SIGUSR1) ? "ran with SIGUSR1 blocked\n" : "ran with SIGUSR1 open\n";
    ssize_t written = write(notes, line, strlen(line));
    (void)written;
}

int interrupt = 0;

void raise_interrupt(int) { raise(interrupt); }

std::atomic<pthread_t> taken_by{};
std::atomic<bool> taken{false};

void note_thread(int)
{
    taken_by = pthread_self();
    taken = true;
}

}  // namespace

// The test binary's unlink, which the removal calls: where a test asks, it
// first sends a signal to another thread and gives that thread time to take
// it, as a slow file system would.
std::atomic<int> unlink_sends{0};
pthread_t unlink_signals_thread;

extern "C" int __real_unlink(const char *path);

extern "C" int __wrap_unlink(const char *path)
{
    if (int other = unlink_sends.exchange(0)) {
        pthread_kill(unlink_signals_thread, other);
        timespec pause = {0, 200 * 1000 * 1000};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
    return __real_unlink(path);
}

// The handler that was there before was called with this one's mask and
// again after its SA_RESETHAND: it runs with its own mask, and for one
// signal only, so that the next one ends the process by the default action.
TEST(UnlinkOnSignal, AnEarlierHandlerRunsAsItWasInstalled)
{
    std::string dir = scratch_subdir("earlier"), notes_path = scratch_dir() + "/earlier_notes";
    child_result r = run_in_child([&] {
        notes = open(notes_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        struct sigaction earlier = {};
        earlier.sa_handler = note_mask;
        earlier.sa_flags = SA_RESETHAND;
        sigemptyset(&earlier.sa_mask);
        sigaddset(&earlier.sa_mask, SIGUSR1);
        sigaction(SIGTERM, &earlier, nullptr);
        for (const char *name : {"first", "second"}) {
            std::string path = dir + "/" + name;
            write_file(path, name);
            unlink_on_signal_arm(path.c_str());
            raise(SIGTERM);
        }
        return std::string("lived on");
    });
    EXPECT_EQ(r.signal, SIGTERM) << r.output;
    EXPECT_EQ(read_file(notes_path), "ran with SIGUSR1 blocked\n");
    EXPECT_TRUE(fs::is_empty(dir)) << "both armed files go";
}

// A tool that stops on the signal (stop_signal.h) took it during a write,
// after the temporary had gone, and went on: the write then failed with a
// "cannot write" line beside the tool's own. The write now returns false
// without a line, the old file stays with no temporary beside it, and the
// tool ends by the signal after its one line. The write stops at a 1 KiB
// file size limit, whose SIGXFSZ raises the signal there.
TEST(UnlinkOnSignal, AStopSignalDuringAWriteLeavesTheOldFileAndOneLine)
{
    const std::string bytes(5000, 'x');
    for (int signal_number : {SIGTERM, SIGINT}) {
        std::string dir = scratch_subdir("stopped"), path = dir + "/out.bin", said = scratch_dir() + "/stopped_said";
        write_file(path, "before");
        child_result r = run_in_child([&] {
            int errors = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(errors, 2);
            stop_signal_catch();
            interrupt = signal_number;
            signal(SIGXFSZ, raise_interrupt);
            rlimit limit = {1024, 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            bool written = file_out_replace("tool", path, bytes.data(), bytes.size());
            fprintf(stderr, "%s\n", written ? "written" : "not written");
            stop_signal_end("tool");
            return std::string("lived on");
        });
        std::string name = signal_number == SIGINT ? "SIGINT" : "SIGTERM";
        EXPECT_EQ(r.signal, signal_number) << name << ": " << r.output;
        EXPECT_EQ(read_file(said), "not written\ntool: interrupted by " + name + "\n");
        EXPECT_EQ(read_file(path), "before") << name;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "a temporary left";
    }
}

// Any thread may take the signal: the armed file goes whichever thread
// takes it, and the writer learns of it as it disarms.
TEST(UnlinkOnSignal, TheArmedFileGoesWhicheverThreadTakesTheSignal)
{
    std::string dir = scratch_subdir("thread"), path = dir + "/armed";
    write_file(path, "armed");
    child_result r = run_in_child([&] {
        signal(SIGTERM, note_thread);
        unlink_on_signal_arm(path.c_str());
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &term, nullptr);
        std::thread other([&] {
            pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
            while (!taken)
                usleep(1000);
        });
        kill(getpid(), SIGTERM);  // only the other thread can take it
        other.join();
        bool elsewhere = !pthread_equal(taken_by.load(), pthread_self());
        return std::string(elsewhere ? "taken by the other thread" : "taken here") +
               (unlink_on_signal_disarm() ? ", removed" : ", not removed");
    });
    EXPECT_EQ(r.output, "taken by the other thread, removed");
    EXPECT_FALSE(fs::exists(path));
}

// A tool's handler lets the process go on after a signal that came when the
// path was armed but its file not yet made, so that the removal found
// nothing; the file made after it was then left by the next signal, whether
// that one ended the process (the second of its kind) or not. Every order of
// the two signals leaves nothing.
TEST(UnlinkOnSignal, NoOrderOfTheTwoSignalsLeavesTheFileMadeAfterTheFirst)
{
    for (int first : {SIGINT, SIGTERM}) {
        for (int second : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(testing::Message() << strsignal(first) << ", then " << strsignal(second));
            std::string path = scratch_subdir("orders") + "/armed";
            child_result r = run_in_child([&] {
                stop_signal_catch();
                unlink_on_signal_arm(path.c_str());
                raise(first);
                write_file(path, "made after the first");
                raise(second);
                return std::string(unlink_on_signal_disarm() ? "removed" : "not removed");
            });
            if (first == second) {
                EXPECT_EQ(r.signal, second) << r.output;
            } else {
                EXPECT_EQ(r.output, "removed");
            }
            EXPECT_FALSE(fs::exists(path));
        }
    }
}

// The other signal came on another thread while one thread's handler was
// removing the armed file: that handler found the path claimed and handed
// its signal on at once, which ended the process before the removal, with
// no earlier handler (the default end) and behind a tool's stop handler (a
// second signal of a kind) alike. It now waits until the removal is done.
TEST(UnlinkOnSignal, TheOtherSignalOnAnotherThreadWaitsForTheRemoval)
{
    for (bool stop_handler : {false, true}) {
        for (int first : {SIGTERM, SIGINT}) {
            int other = first == SIGTERM ? SIGINT : SIGTERM;
            SCOPED_TRACE(testing::Message() << strsignal(first) << " here, then " << strsignal(other)
                                            << " on another thread" << (stop_handler ? ", behind a stop handler" : ""));
            std::string path = scratch_subdir("other_thread") + "/armed";
            write_file(path, "armed");
            child_result r = run_in_child([&] {
                if (stop_handler) {
                    stop_signal_catch();
                    raise(other);  // caught: the next one of its kind ends the process
                }
                unlink_on_signal_arm(path.c_str());
                std::thread taker([] {
                    for (;;)
                        pause();
                });
                unlink_signals_thread = taker.native_handle();
                taker.detach();
                unlink_sends = other;
                raise(first);
                sleep(5);  // a signal ends the process before this
                return std::string("lived on");
            });
            EXPECT_TRUE(r.signal == first || r.signal == other) << "exit " << r.exit_code << ", " << r.output;
            EXPECT_FALSE(fs::exists(path)) << "the armed file left";
        }
    }
}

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
