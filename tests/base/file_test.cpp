// <fcntl.h> declares a struct file_handle of its own: renamed, it leaves
// the name to the base library's handle type.
#define file_handle fcntl_file_handle
#include <fcntl.h>
#undef file_handle

#include "base/system.h"
#include "support/child.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

TEST(FileHandles, UnknownModesOpenNothing)
{
    std::string path = scratch_dir() + "/never";
    for (int32_t mode : {0, 3, -1})
        EXPECT_EQ(file_open(path.c_str(), mode), nullptr) << mode;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(file_open(path.c_str(), FILE_MODE_READ), nullptr);
}

TEST(FileHandles, WriteModeEmptiesAndReadBack)
{
    std::string path = scratch_dir() + "/data.bin";
    write_file(path, "old contents that must go");
    file_handle out = file_open(path.c_str(), FILE_MODE_WRITE);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(file_write(out, "0123456789", 10), 10u);
    EXPECT_EQ(file_flush(out), 0);
    EXPECT_EQ(file_close(out), 1);
    EXPECT_EQ(read_file(path), "0123456789");

    file_handle in = file_open(path.c_str(), FILE_MODE_READ);
    ASSERT_NE(in, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(file_skip(in, 3), 3);
    EXPECT_EQ(file_tell(in), 3);
    // Sizing moves the position back to the start, not where it was.
    EXPECT_EQ(file_size(in), 10);
    EXPECT_EQ(file_tell(in), 0);
    EXPECT_EQ(file_read(in, buffer, 0), 0u);
    EXPECT_EQ(file_read(in, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer), "0123");

    // A read that reaches the end gives what was left and leaves the rest.
    memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(file_read(in, buffer, 16), 6u);
    EXPECT_EQ(std::string(buffer, 7), "456789z");

    EXPECT_EQ(file_skip(in, 100), 100);   // past the end: reported unchanged
    EXPECT_EQ(file_skip(in, -1000), -1000);  // before the start: refused, reported unchanged
    EXPECT_EQ(file_seek(in, 2, 0), 0);
    EXPECT_EQ(file_tell(in), 2);
    EXPECT_EQ(file_seek(in, -1, 2), 0);
    EXPECT_EQ(file_tell(in), 9);
    EXPECT_EQ(file_seek(in, -100, 0), -1);
    EXPECT_EQ(file_close(in), 1);
}

TEST(FileHandles, EmptyFileHasSizeZero)
{
    std::string path = scratch_dir() + "/empty";
    write_file(path, "");
    file_handle in = file_open(path.c_str(), FILE_MODE_READ);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(file_size(in), 0);
    file_close(in);
}

TEST(FileHandles, SizeOfAPipeCannotBeTold)
{
    // A stream that cannot seek reports -1, which callers must refuse.
    FILE *pipe = popen("true", "r");
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(file_size(reinterpret_cast<file_handle>(pipe)), -1);
    pclose(pipe);
}

TEST(FileHandles, StandardStreams)
{
    EXPECT_EQ(reinterpret_cast<FILE *>(file_stdin()), stdin);
    EXPECT_EQ(reinterpret_cast<FILE *>(file_stdout()), stdout);
    EXPECT_EQ(reinterpret_cast<FILE *>(file_stderr()), stderr);
}

// Only a regular file opens, a link to one included; the open never waits
// for a FIFO's writer (a child tries, and an alarm ends it if it waits).
TEST(FileHandles, RegularOpenRefusesAnythingElseAtOnce)
{
    std::string directory = scratch_subdir("regular");
    std::string file = directory + "/file.bin", link = directory + "/link.bin";
    std::string fifo = directory + "/fifo.bin";
    write_file(file, "0123456789");
    std::filesystem::create_symlink(file, link);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    child_result result = run_in_child([&] {
        alarm(5);
        std::string opened;
        for (const std::string &path : {file, link, fifo, directory, std::string("/dev/null"),
                                        directory + "/missing"}) {
            FILE *stream = file_open_regular(path.c_str());
            opened += stream ? "1" : "0";
            if (stream)
                fclose(stream);
        }
        return opened;
    });
    EXPECT_EQ(result.exit_code, 0) << "ended in time";
    EXPECT_EQ(result.output, "110000");
}

// A refused open says why in errno: the open's own reason, or 0 for a path
// that opened but is no regular file, whatever errno held before.
TEST(FileHandles, RegularOpenSaysWhyItRefused)
{
    std::string directory = scratch_subdir("refused"), file = directory + "/file.bin";
    write_file(file, "0123456789");
    const struct {
        std::string path;
        int error;
    } cases[] = {{directory + "/missing", ENOENT}, {file + "/inside", ENOTDIR}, {directory, 0}, {"/dev/null", 0}};
    for (const auto &c : cases) {
        errno = EIO;
        EXPECT_EQ(file_open_regular(c.path.c_str()), nullptr) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
}

// The stream reads as a plain one: blocking again, and not handed to
// programs the process starts.
TEST(FileHandles, RegularOpenGivesABlockingCloseOnExecStream)
{
    std::string path = scratch_dir() + "/regular.bin";
    write_file(path, "0123456789");
    file_handle in = file_open_regular_handle(path.c_str());
    ASSERT_NE(in, nullptr);
    int descriptor = fileno(reinterpret_cast<FILE *>(in));
    EXPECT_EQ(fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(file_size(in), 10);
    char buffer[10];
    EXPECT_EQ(file_read(in, buffer, 10), 10u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    file_close(in);
}
