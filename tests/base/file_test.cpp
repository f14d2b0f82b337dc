#include "base/system.h"
#include "support/support.h"

#include <gtest/gtest.h>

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
