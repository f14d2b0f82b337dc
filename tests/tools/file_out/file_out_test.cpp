// The tools' file writer: a file is replaced whole or left as it was, and no
// temporary outlives the call, whatever stop signals come meanwhile.
#include "file_out.h"
#include "stop_signal.h"
#include "support/child.h"
#include "support/support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>

// The test binary's calls on the writer's temporary (linked with --wrap for
// each): where a test asks, stop signals are raised at the start of the
// first of them of one kind, or of an open of another file ("open in
// place"), and a file is first made at the temporary's name (the leftover
// of a run killed outright, whose PID came back) at one open or at several.
struct raise_plan {
    const char *call = "";
    int signals[2] = {0, 0};
};
static raise_plan plan;
static int leftovers_to_make = 0;
static int temporary_fd = -1;

static bool is_temporary(const char *path) { return strstr(path, ".tmp-") != nullptr; }

// Raises the plan's signals, once, at its call.
static void raise_in(const char *call)
{
    if (strcmp(plan.call, call) != 0)
        return;
    plan.call = "";
    for (int s : plan.signals)
        if (s)
            raise(s);
}

extern "C" {

int __real_open(const char *path, int flags, ...);
ssize_t __real_write(int fd, const void *bytes, size_t size);
int __real_close(int fd);
int __real_rename(const char *from, const char *to);
int __real_unlink(const char *path);

int __wrap_open(const char *path, int flags, ...)
{
    int mode = 0;
    if (flags & O_CREAT) {
        va_list more;
        va_start(more, flags);
        mode = va_arg(more, int);
        va_end(more);
    }
    if (!is_temporary(path)) {
        raise_in("open in place");
        return __real_open(path, flags, mode);
    }
    if (leftovers_to_make > 0) {
        leftovers_to_make--;
        write_file(path, "leftover");
    }
    raise_in("open");
    temporary_fd = __real_open(path, flags, mode);
    return temporary_fd;
}

ssize_t __wrap_write(int fd, const void *bytes, size_t size)
{
    if (fd == temporary_fd)
        raise_in("write");
    return __real_write(fd, bytes, size);
}

int __wrap_close(int fd)
{
    if (fd == temporary_fd) {
        temporary_fd = -1;
        raise_in("close");
    }
    return __real_close(fd);
}

int __wrap_rename(const char *from, const char *to)
{
    if (is_temporary(from))
        raise_in("rename");
    return __real_rename(from, to);
}

int __wrap_unlink(const char *path)
{
    if (is_temporary(path))
        raise_in("unlink");
    return __real_unlink(path);
}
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

// Stop signals raised at the start of one call of the write, on its
// temporary: `signals` (0 for none) in `call`.
void plan_raises(const char *call, int first, int second = 0)
{
    plan.call = call;
    plan.signals[0] = first;
    plan.signals[1] = second;
}

// Sends what a child prints, on standard output and error, to `path`.
void say_into(const std::string &path)
{
    int said = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(said, 1);
    dup2(said, 2);
    close(said);
}

const char *signal_name(int signal_number) { return signal_number == SIGINT ? "SIGINT" : "SIGTERM"; }

// A signal that ended the process in the middle of a write left its
// temporary. Now stop signals that come in any step of a write, one that
// fails included, wait until the file is whole at its name (new, or as it
// was when the write failed) and the temporary gone. Then they end the
// process: by the default action, before the failure's line (which comes
// after the hold, so that a standard error nobody reads cannot keep them
// waiting), or, behind a tool's stop handler, after the write, its line and
// the tool's. Two alike that come while held are one; one of each are let
// through together, and the kernel may run either handler first.
TEST(FileOut, StopSignalsInAnyStepOfAWriteWaitForItsEnd)
{
    struct signal_set {
        int first, second;
    } const signal_sets[] = {{SIGINT, 0}, {SIGTERM, 0}, {SIGTERM, SIGTERM}, {SIGINT, SIGTERM}};
    // The call the signals come in, and why the write fails, if it does:
    // past a 1 KiB file size limit (EFBIG, as on a full disk), or at the
    // rename, a directory having the name (the signals then come in the
    // removal after it).
    struct step {
        const char *call, *failure;
    } const steps[] = {{"open", ""},   {"write", ""}, {"close", ""}, {"rename", ""}, {"write", "File too large"},
                       {"unlink", "Is a directory"}};
    for (bool stop_handler : {false, true}) {
        for (const step &step : steps) {
            for (const signal_set &signals : signal_sets) {
                SCOPED_TRACE(testing::Message() << signal_name(signals.first)
                                                << (signals.second ? std::string(" and ") + signal_name(signals.second) : "")
                                                << " in " << step.call << (*step.failure ? ", failing: " : "")
                                                << step.failure << (stop_handler ? ", behind a stop handler" : ""));
                bool too_large = strcmp(step.failure, "File too large") == 0;
                bool rename_fails = strcmp(step.failure, "Is a directory") == 0;
                std::string dir = scratch_subdir("held"), path = dir + "/out.bin", said = scratch_dir() + "/held_said";
                if (rename_fails)
                    fs::create_directory(path);
                else
                    write_file(path, "before");
                child_result r = run_in_child([&] {
                    say_into(said);
                    if (too_large) {
                        rlimit limit = {1024, 1024};
                        setrlimit(RLIMIT_FSIZE, &limit);
                        signal(SIGXFSZ, SIG_IGN);
                    }
                    if (stop_handler)
                        stop_signal_catch();
                    plan_raises(step.call, signals.first, signals.second);
                    bool written = file_out_replace("test", path, bytes.data(), bytes.size());
                    printf("%s\n", written ? "written" : "refused");
                    if (stop_handler)
                        stop_signal_end("test");
                    return std::string("lived on");
                });
                EXPECT_TRUE(r.signal == signals.first || (signals.second && r.signal == signals.second))
                    << "exit " << r.exit_code << ", signal " << r.signal << ", " << r.output << read_file(said);
                std::string expected;
                if (stop_handler)
                    expected = (*step.failure ? "test: cannot write " + path + ": " + step.failure + "\nrefused\n"
                                              : std::string("written\n")) +
                               "test: interrupted by " + signal_name(r.signal) + "\n";
                EXPECT_EQ(read_file(said), expected);
                EXPECT_EQ(names_in(dir), std::set<std::string>{"out.bin"}) << "a temporary left";
                if (rename_fails)
                    EXPECT_TRUE(fs::is_directory(path));
                else
                    EXPECT_TRUE(read_file(path) == (too_large ? "before" : bytes)) << "out.bin is not what it should be";
            }
        }
    }
}

// A file at the temporary's name (made by the wrapped open, before one call)
// failed the write with "File exists". The writer now takes the next name
// and leaves that file alone. When every name is taken, its line says so
// rather than "File exists".
TEST(FileOut, AFileAtTheTemporarysNameIsLeftAlone)
{
    struct {
        int leftovers;
        const char *said;  // "@" for out.bin's path
    } const cases[] = {
        {1, "written\n"},
        {1000, "test: cannot make a temporary beside @: 1000 names taken\nrefused\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.leftovers << " names taken");
        std::string dir = scratch_subdir("leftover"), path = dir + "/out.bin", said = scratch_dir() + "/leftover_said";
        write_file(path, "before");
        child_result r = run_in_child([&] {
            say_into(said);
            leftovers_to_make = c.leftovers;
            printf("%s\n", file_out_replace("test", path, bytes.data(), bytes.size()) ? "written" : "refused");
            return std::string();
        });
        std::string expected = c.said;
        if (expected.find('@') != std::string::npos)
            expected.replace(expected.find('@'), 1, path);
        EXPECT_EQ(read_file(said), expected);
        bool written = c.leftovers < 1000;
        EXPECT_TRUE(read_file(path) == (written ? bytes : "before")) << "out.bin is not what it should be";
        std::set<std::string> names = names_in(dir);
        names.erase("out.bin");
        ASSERT_EQ(names.size(), (size_t)c.leftovers) << "the leftovers beside out.bin, and no other";
        for (const std::string &name : names) {
            ASSERT_EQ(name.rfind("out.bin.tmp-", 0), 0u) << name;
            ASSERT_EQ(read_file(dir + "/" + name), "leftover") << name;
        }
    }
}

// A FIFO or a device named as the output became a regular file holding the
// bytes (as root, /dev/null turned into a PNG). Now each is opened as it is
// and written into, and stays what it was: a FIFO's reader gets the bytes, a
// null device takes them, a full one fails the write with the line, and a
// socket, which cannot be opened for writing, fails with it. The devices are
// made in the test's own folder, where the test may make them.
TEST(FileOut, AFifoOrADeviceIsWrittenIntoNotReplaced)
{
    std::string dir = scratch_subdir("in_place"), said = scratch_dir() + "/in_place_said";
    // The reader opens first, without waiting for a writer, so that the
    // write finds one; the bytes fit in the pipe's buffer.
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(file_out_replace("test", fifo, bytes.data(), bytes.size()));
    std::string got(bytes.size() + 1, '\0');
    ssize_t n = read(reader, &got[0], got.size());
    close(reader);
    EXPECT_TRUE(n == (ssize_t)bytes.size() && got.substr(0, bytes.size()) == bytes) << n << " bytes read";
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));

    // The socket is a node that nobody listens on.
    struct node {
        const char *name;
        mode_t type;
        dev_t device;
        const char *line;  // "@" for the node's path
    } const nodes[] = {
        {"null", S_IFCHR, makedev(1, 3), ""},
        {"full", S_IFCHR, makedev(1, 7), "test: cannot write @: No space left on device\n"},
        {"socket", S_IFSOCK, 0, "test: cannot write @: No such device or address\n"},
    };
    for (const node &n : nodes) {
        SCOPED_TRACE(n.name);
        std::string path = dir + "/" + n.name, line = n.line, reason;
        if (n.type == S_IFSOCK)
            ASSERT_EQ(mknod(path.c_str(), S_IFSOCK | 0666, 0), 0) << strerror(errno);
        else if (!make_device(path, major(n.device), minor(n.device), reason)) {
            std::cout << "no " << n.name << " device: " << reason << "\n";
            continue;
        }
        child_result r = run_in_child([&] {
            say_into(said);
            return std::string(file_out_replace("test", path, bytes.data(), bytes.size()) ? "written" : "refused");
        });
        EXPECT_EQ(r.output, line.empty() ? "written" : "refused");
        if (!line.empty())
            line.replace(line.find('@'), 1, path);
        EXPECT_EQ(read_file(said), line);
        struct stat status;
        ASSERT_EQ(lstat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & S_IFMT, n.type) << "it is no longer what it was";
        EXPECT_EQ(status.st_rdev, n.device);
    }
    for (const std::string &name : names_in(dir))
        EXPECT_FALSE(is_temporary(name.c_str())) << name;
}

// The hold kept the stop signals waiting through the write, and a FIFO with
// no reader keeps its open waiting for ever. A write into a FIFO or a device
// is not held: a stop signal that comes in its open ends the process then
// (behind a tool's stop handler, the second of a kind does), and the FIFO
// stays. A held one would leave the open waiting until the alarm.
TEST(FileOut, AStopSignalEndsAWriteIntoAFifoWithNoReader)
{
    for (bool stop_handler : {false, true}) {
        SCOPED_TRACE(stop_handler ? "behind a stop handler" : "by the default action");
        std::string dir = scratch_subdir("no_reader"), fifo = dir + "/fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int signal_number = stop_handler ? SIGINT : SIGTERM;
        child_result r = run_in_child([&] {
            alarm(10);
            if (stop_handler)
                stop_signal_catch();
            plan_raises("open in place", signal_number, stop_handler ? signal_number : 0);
            bool written = file_out_replace("test", fifo, bytes.data(), bytes.size());
            return std::string(written ? "written" : "refused");
        });
        EXPECT_EQ(r.signal, signal_number) << "exit " << r.exit_code << ", " << r.output;
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
        EXPECT_EQ(names_in(dir), std::set<std::string>{"fifo"});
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
