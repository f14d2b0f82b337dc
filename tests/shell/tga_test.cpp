/*
 * Checks tga_write, which writes an 18-byte uncompressed TGA header and then the caller's width x
 * height x 3 pixel bytes to a path, returning TGA_OK or an error code. Each test reads the file
 * back and compares its header as spaced hex. The cases cover little-endian sizes, replacing an
 * old file whole, refusals that leave no file behind, and open, write and close failures. The last
 * test writes under a file size limit to show that the byte count is computed in 64 bits.
 */
#include "shell/tga.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <string>
#include <vector>

namespace {

// Formats the first 18 bytes, or fewer if the file is shorter, as upper-case hex pairs separated
// by single spaces, so they can be compared with the literal headers in the tests.
std::string header_hex(const std::string &file)
{
    std::string hex;
    // Room for a space, two hex digits and the terminating NUL.
    char byte[4];
    for (size_t i = 0; i < 18 && i < file.size(); i++) {
        snprintf(byte, sizeof byte, i ? " %02X" : "%02X", (unsigned char)file[i]);
        hex += byte;
    }
    return hex;
}

}  // namespace

TEST(Tga, SmallPictureIsHeaderThenTheCallersBytesUnchanged)
{
    std::string path = scratch_dir() + "/small.tga";
    const unsigned char pixels[6] = {0xff, 0x00, 0x80, 0x01, 0x02, 0x03};
    ASSERT_EQ(tga_write(path.c_str(), 2, 1, pixels), TGA_OK);
    std::string file = read_file(path);
    ASSERT_EQ(file.size(), 24u);
    // Byte 2 is image type 2. Bytes 12 to 15 hold width 2 and height 1 as 16-bit little-endian
    // values, and byte 16 is 24 bits per pixel.
    EXPECT_EQ(header_hex(file), "00 00 02 00 00 00 00 00 00 00 00 00 02 00 01 00 18 00");
    EXPECT_EQ(file.substr(18), std::string((const char *)pixels, 6));
}

TEST(Tga, SizesAreLittleEndianInTheHeader)
{
    struct size_case {
        int32_t width, height;
        const char *header;
    };
    // Worked example: width 300 is 0x012C, stored low byte first as 2C 01, and height 256 is
    // stored as 00 01. Zero sizes are accepted and give a file with only the header.
    const size_case cases[] = {
        {300, 1, "00 00 02 00 00 00 00 00 00 00 00 00 2C 01 01 00 18 00"},
        {65535, 1, "00 00 02 00 00 00 00 00 00 00 00 00 FF FF 01 00 18 00"},
        {1, 256, "00 00 02 00 00 00 00 00 00 00 00 00 01 00 00 01 18 00"},
        {0, 5, "00 00 02 00 00 00 00 00 00 00 00 00 00 00 05 00 18 00"},
        {7, 0, "00 00 02 00 00 00 00 00 00 00 00 00 07 00 00 00 18 00"},
    };
    for (const size_case &c : cases) {
        // Every case uses the same path, so each write must replace the previous case's file for
        // the size check to hold.
        std::string path = scratch_dir() + "/size.tga";
        std::vector<unsigned char> pixels((size_t)c.width * c.height * 3, 0x5a);
        ASSERT_EQ(tga_write(path.c_str(), c.width, c.height, pixels.data()), TGA_OK);
        std::string file = read_file(path);
        EXPECT_EQ(header_hex(file), c.header);
        EXPECT_EQ(file.size(), 18u + pixels.size());
    }
}

TEST(Tga, ExistingFileIsReplacedWhole)
{
    std::string path = scratch_dir() + "/replace.tga";
    write_file(path, std::string(1000, 'x'));
    const unsigned char pixels[3] = {1, 2, 3};
    ASSERT_EQ(tga_write(path.c_str(), 1, 1, pixels), TGA_OK);
    EXPECT_EQ(read_file(path).size(), 21u);
}

TEST(Tga, SizesOutsideTheHeaderAreRefusedWithoutAFile)
{
    std::string path = scratch_dir() + "/refused.tga";
    const unsigned char pixel[3] = {};
    // 65536 no longer fits the 16-bit header fields. Negative sizes and the extreme pair must be
    // refused before the path is opened, which the stat check below confirms.
    for (auto size : {std::make_pair(65536, 1), std::make_pair(1, 65536), std::make_pair(-1, 1),
                      std::make_pair(1, -1), std::make_pair(INT32_MIN, INT32_MAX)}) {
        EXPECT_EQ(tga_write(path.c_str(), size.first, size.second, pixel), TGA_BAD_SIZE);
        struct stat info;
        EXPECT_NE(stat(path.c_str(), &info), 0) << "no file for " << size.first;
    }
}

TEST(Tga, NullPixelsAreRefusedWithoutAFileUnlessThePictureIsEmpty)
{
    std::string path = scratch_dir() + "/null.tga";
    EXPECT_EQ(tga_write(path.c_str(), 2, 3, nullptr), TGA_NO_PIXELS);
    struct stat info;
    EXPECT_NE(stat(path.c_str(), &info), 0) << "no file";
    // With a zero width there are no pixel bytes to read, so a null pointer is accepted.
    EXPECT_EQ(tga_write(path.c_str(), 0, 3, nullptr), TGA_OK);
    EXPECT_EQ(read_file(path).size(), 18u) << "the header alone";
}

TEST(Tga, OpenWriteAndCloseFailuresAreReported)
{
    const unsigned char pixels[6] = {};
    std::string missing = scratch_dir() + "/no/such/folder/x.tga";
    EXPECT_EQ(tga_write(missing.c_str(), 2, 1, pixels), TGA_OPEN_FAILED);

    // /dev/full takes the bytes into the stream's buffer and fails when they
    // are flushed: small pictures fail at the close, large ones at the write.
    EXPECT_EQ(tga_write("/dev/full", 2, 1, pixels), TGA_WRITE_FAILED);
    std::vector<unsigned char> large(512 * 512 * 3);
    EXPECT_EQ(tga_write("/dev/full", 512, 512, large.data()), TGA_WRITE_FAILED);
}

TEST(Tga, ByteCountDoesNotWrapIn32Bits)
{
    // 65535 x 21846 x 3 is 2^32 + 65534 bytes: counted in 32 bits it would be
    // 65534, and a short, "successful" file would come out. Under a 1 MB file
    // size limit the true count must fail at the limit instead.
    const int32_t width = 65535, height = 21846;
    // Widened before multiplying so that the test's own count does not wrap.
    const uint64_t bytes = (uint64_t)width * height * 3;
    ASSERT_EQ(bytes, (1ull << 32) + 65534);
    // Address space only: the pages are read (as zeros) just up to the limit.
    void *pixels = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pixels, MAP_FAILED);

    const rlim_t limit = 1 << 20;
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = {limit, saved.rlim_max};
    // Ignoring SIGXFSZ makes a write past RLIMIT_FSIZE fail with an error instead of ending the
    // process. The hard limit is kept as it was so that the old soft limit can be restored.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    std::string path = scratch_dir() + "/huge.tga";
    int result = tga_write(path.c_str(), width, height, pixels);

    // Restored before any assertion can return early, so that later tests run without the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    munmap(pixels, bytes);

    EXPECT_EQ(result, TGA_WRITE_FAILED);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // A wrapped count of 65534 bytes would leave a file far smaller than the limit.
    EXPECT_EQ((rlim_t)info.st_size, limit) << "the write went on up to the limit";
}
