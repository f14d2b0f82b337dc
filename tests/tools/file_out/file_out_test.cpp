// The tools' file writer: a file is replaced whole or left as it was, and no
// temporary outlives the call.
#include "file_out.h"
#include "stop_signal.h"
#include "support/child.h"
#include "support/support.h"
#include "unlink_on_signal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <set>

// The test binary's open, which the writer makes its temporary with: where
// a test asks, a file is first made at the name (the leftover of a run
// killed outright, whose PID came back), and a stop signal raised there.
static bool open_meets_leftover = false;
static int open_raises = 0;

extern "C" int __real_open(const char *path, int flags, ...);

extern "C" int __wrap_open(const char *path, int flags, ...)
{
    int mode = 0;
    if (flags & O_CREAT) {
        va_list more;
        va_start(more, flags);
        mode = va_arg(more, int);
        va_end(more);
    }
    if (open_meets_leftover) {
        open_meets_leftover = false;
        write_file(path, "leftover");
        if (open_raises)
            raise(open_raises);
    }
    return __real_open(path, flags, mode);
}

namespace {

namespace fs = std::filesystem;

const std::string bytes(5000, 'x');

// The names in a directory.
std::set<std::string> names_in(const std::string &dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(FileOut, ReplacesTheFileWhole)
{
    std::string dir = scratch_subdir("replace"), path = dir + "/out.bin";
    write_file(path, "before");
    EXPECT_TRUE(file_out_replace("test", path, bytes.data(), bytes.size()));
    EXPECT_EQ(read_file(path), bytes);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"out.bin"});
}

// A replaced file keeps its mode (a 0600 file became 0644); a new one, and
// one in a link's place, gets 0666 less the umask.
TEST(FileOut, AReplacedFileKeepsItsMode)
{
    std::string dir = scratch_subdir("mode");
    mode_t umask_now = umask(022);
    umask(umask_now);
    for (mode_t mode : {0600, 0640, 0755}) {
        std::string path = dir + "/kept_" + std::to_string(mode);
        write_file(path, "before");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        EXPECT_TRUE(file_out_replace("test", path, bytes.data(), bytes.size()));
        EXPECT_EQ(fs::status(path).permissions(), (fs::perms)mode) << path;
    }
    std::string fresh = dir + "/fresh", linked = dir + "/linked", target = dir + "/target";
    write_file(target, "target");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    fs::create_symlink(target, linked);
    for (const std::string &path : {fresh, linked}) {
        EXPECT_TRUE(file_out_replace("test", path, bytes.data(), bytes.size()));
        EXPECT_EQ(fs::status(path).permissions(), (fs::perms)(0666 & ~umask_now)) << path;
    }
}

// The new file takes the link's place: nothing is written to where it points.
TEST(FileOut, ReplacesALinkRatherThanWritingThroughIt)
{
    std::string dir = scratch_subdir("link"), path = dir + "/out.bin";
    fs::create_symlink("/dev/full", path);
    EXPECT_TRUE(file_out_replace("test", path, bytes.data(), bytes.size()));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(read_file(path), bytes);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"out.bin"});
}

// A write past the file size limit (EFBIG, as on a full disk) and a final
// name taken by a directory (the rename fails): each returns false, leaves
// what was under the name and removes the temporary.
TEST(FileOut, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    for (bool directory_in_the_way : {false, true}) {
        std::string dir = scratch_subdir(directory_in_the_way ? "directory" : "too_large"), path = dir + "/out.bin";
        if (directory_in_the_way)
            fs::create_directory(path);
        else
            write_file(path, "before");
        child_result r = run_in_child([&] {
            if (!directory_in_the_way) {
                rlimit limit = {1024, 1024};
                setrlimit(RLIMIT_FSIZE, &limit);
                signal(SIGXFSZ, SIG_IGN);
            }
            return std::string(file_out_replace("test", path, bytes.data(), bytes.size()) ? "written" : "refused");
        });
        EXPECT_EQ(r.output, "refused") << dir;
        EXPECT_EQ(names_in(dir), std::set<std::string>{"out.bin"}) << dir;
        if (directory_in_the_way)
            EXPECT_TRUE(fs::is_directory(path));
        else
            EXPECT_EQ(read_file(path), "before");
    }
    EXPECT_FALSE(file_out_replace("test", scratch_dir() + "/no/such/dir/out.bin", bytes.data(), bytes.size()));
}

// The signal a tool is ended by in the middle of its write.
int interrupt = 0;

void raise_interrupt(int) { raise(interrupt); }

// SIGINT or SIGTERM ending a tool mid-write left its temporary (a 2 MB one
// in src/). The write stops at a 1 KiB file size limit, whose SIGXFSZ raises
// the interrupt at that point of the write, every time: the child ends by
// the interrupt, the old file stays, and the temporary is gone.
TEST(FileOut, AnInterruptDuringTheWriteRemovesTheTemporary)
{
    for (int signal_number : {SIGTERM, SIGINT}) {
        std::string dir = scratch_subdir("interrupted"), path = dir + "/out.bin";
        write_file(path, "before");
        child_result r = run_in_child([&] {
            interrupt = signal_number;
            signal(SIGXFSZ, raise_interrupt);
            rlimit limit = {1024, 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            return std::string(file_out_replace("test", path, bytes.data(), bytes.size()) ? "written" : "refused");
        });
        EXPECT_EQ(r.signal, signal_number) << "exit " << r.exit_code << ", " << r.output;
        EXPECT_EQ(names_in(dir), std::set<std::string>{"out.bin"}) << strsignal(signal_number);
        EXPECT_EQ(read_file(path), "before");
    }
}

// Outside the tools' writer: an armed file goes on either signal and the
// process still ends by it; a disarmed one stays; an ignored signal stays
// ignored.
TEST(FileOut, AnArmedFileGoesWithTheSignalThatEndsTheProcess)
{
    struct {
        int signal_number;
        bool disarm, ignored;
        int ended_by;
        bool removed;
    } cases[] = {
        {SIGINT, false, false, SIGINT, true},
        {SIGTERM, false, false, SIGTERM, true},
        {SIGTERM, true, false, SIGTERM, false},
        {SIGINT, false, true, 0, false},
    };
    for (auto &c : cases) {
        std::string dir = scratch_subdir("armed"), path = dir + "/scratch";
        write_file(path, "scratch");
        child_result r = run_in_child([&] {
            if (c.ignored)
                signal(c.signal_number, SIG_IGN);
            unlink_on_signal_arm(path.c_str());
            if (c.disarm)
                unlink_on_signal_disarm();
            raise(c.signal_number);
            return std::string("lived on");
        });
        SCOPED_TRACE(testing::Message() << strsignal(c.signal_number) << (c.disarm ? ", disarmed" : "")
                                        << (c.ignored ? ", ignored" : ""));
        EXPECT_EQ(r.signal, c.ended_by);
        EXPECT_EQ(r.output, c.ended_by ? "" : "lived on");
        EXPECT_EQ(fs::exists(path), !c.removed);
    }
}

// A file at the temporary's name made every write of the file fail with
// "File exists", and a signal between the arming of the name and the open
// removed that file, which this process had not made. The writer now takes
// the next name and arms only the file it made; a tool's stop handler lets
// the process go on after the signal.
TEST(FileOut, AFileAtTheTemporarysNameIsLeftAlone)
{
    for (int signal_in_open : {0, SIGTERM}) {
        SCOPED_TRACE(signal_in_open ? "a stop signal in the open" : "no signal");
        std::string dir = scratch_subdir("leftover"), path = dir + "/out.bin";
        write_file(path, "before");
        child_result r = run_in_child([&] {
            stop_signal_catch();
            open_meets_leftover = true;
            open_raises = signal_in_open;
            return std::string(file_out_replace("test", path, bytes.data(), bytes.size()) ? "written" : "refused");
        });
        EXPECT_EQ(r.output, "written");
        EXPECT_TRUE(read_file(path) == bytes) << "out.bin is not the new file";
        std::set<std::string> names = names_in(dir);
        names.erase("out.bin");
        ASSERT_EQ(names.size(), 1u) << "the leftover beside out.bin, and no other";
        EXPECT_EQ(names.begin()->rfind("out.bin.tmp-", 0), 0u) << *names.begin();
        EXPECT_EQ(read_file(dir + "/" + *names.begin()), "leftover");
    }
}

// A file is read only when it is regular, and never past the limit: a
// directory, a FIFO (which would block) and a device (which never ends) are
// refused at once.
TEST(FileOut, ReadsOnlyRegularFilesAndOnlyToTheLimit)
{
    std::string dir = scratch_subdir("read"), bytes_read, reason;
    write_file(dir + "/file", bytes);
    EXPECT_TRUE(file_read_regular(dir + "/file", 100, bytes_read, reason));
    EXPECT_EQ(bytes_read, bytes.substr(0, 100));
    EXPECT_TRUE(file_read_regular(dir + "/file", bytes.size() + 1, bytes_read, reason));
    EXPECT_EQ(bytes_read, bytes);

    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir + "/device");
    for (const char *name : {"fifo", "device", "."}) {
        EXPECT_FALSE(file_read_regular(dir + "/" + name, 100, bytes_read, reason)) << name;
        EXPECT_EQ(reason, "not a regular file") << name;
    }
    EXPECT_FALSE(file_read_regular(dir + "/missing", 100, bytes_read, reason));
    EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
