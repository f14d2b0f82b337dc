/*
 * Tests the storage-path, directory, working-directory, path-splitting, remove/rename and
 * directory-listing routines against real files under a scratch directory. HomeScope changes HOME
 * for one scope so fs_storage_path sees a chosen home, and FileSystemTest gives each test its own
 * fresh directory named after the test. The listing tests pass record_entry and a Listing through
 * fs_list_dir's user pointer, so each callback's name, is_dir flag and type land in one shared
 * record that the test inspects afterwards.
 */
#include "base/system.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Sets HOME (or unsets it, for null) for one test and puts it back after.
class HomeScope {
public:
    // The old value is copied into a string before setenv or unsetenv runs, because the pointer
    // getenv returned need not stay valid once the environment changes.
    explicit HomeScope(const char *home)
    {
        const char *old = getenv("HOME");
        had_home = old != nullptr;
        if (had_home)
            saved = old;
        if (home)
            setenv("HOME", home, 1);
        else
            unsetenv("HOME");
    }
    // Puts HOME back as it was before construction, or unsets it if it was absent, so tests do not
    // see each other's home.
    ~HomeScope()
    {
        if (had_home)
            setenv("HOME", saved.c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    bool had_home;
    std::string saved;
};

// A buffer of n bytes, each 'x', so every byte a routine writes shows up.
static std::string filled(size_t n) { return std::string(n, 'x'); }

// size is the whole buffer including the terminator, and a cut path still returns 0. For example,
// with size 14 the call keeps 13 characters, "/Home/User/.m", and writes the terminator at index
// 13.
TEST(StoragePath, HomeDotLowerCasedApplication)
{
    struct Case {
        const char *home;
        const char *application;
        int32_t size;
        const char *expected;
    } cases[] = {
        {"/home/user", "MyApp", 64, "/home/user/.myapp"},
        {"", "MyApp", 64, "/.myapp"},
        {"/Home/User", "MyApp", 64, "/Home/User/.myapp"},  // the home part keeps its case
        {"/h", "A-Z_\xC4!", 64, "/h/.a-z_\xC4!"},          // ASCII letters only
        {"/Home/User", "MyApp", 14, "/Home/User/.m"},      // cut inside the application
        {"/Home/User", "MyApp", 5, "/Hom"},                // cut inside the home part
        {"/Home/User", "MyApp", 1, ""},
    };
    for (const Case &c : cases) {
        HomeScope home(c.home);
        std::string buffer = filled(64);
        EXPECT_EQ(fs_storage_path(c.application, &buffer[0], c.size), 0) << c.expected;
        EXPECT_STREQ(buffer.c_str(), c.expected);
        // Every byte from index size onward must still be 'x'. This proves the routine stayed
        // inside size even when the path was cut.
        EXPECT_EQ(buffer.substr(c.size), filled(64 - c.size)) << "wrote past the size";
    }
}

TEST(StoragePath, NoHomeOrNoRoomWritesNothing)
{
    {
        HomeScope home(nullptr);
        std::string buffer = filled(32);
        EXPECT_EQ(fs_storage_path("MyApp", &buffer[0], 32), -1);
        EXPECT_EQ(buffer, filled(32));
    }
    HomeScope home("/home/user");
    for (int32_t size : {0, -1, INT32_MIN}) {
        std::string buffer = filled(32);
        // The buffer is passed from its middle, at offset 16, so a stray write before or after the
        // pointer would break the all-'x' check.
        EXPECT_EQ(fs_storage_path("MyApp", &buffer[16], size), -1) << size;
        EXPECT_EQ(buffer, filled(32)) << size;
    }
}

class FileSystemTest : public ::testing::Test {
protected:
    // Each test gets its own directory named after the test. ASSERT in SetUp stops the test if the
    // directory cannot be made.
    void SetUp() override
    {
        root = scratch_dir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(fs_makedir(root.c_str()), 0);
    }
    // Joins a name onto this test's directory with '/'.
    std::string path(const std::string &name) const { return root + "/" + name; }
    std::string root;
};

TEST_F(FileSystemTest, MakeDirAndIsDir)
{
    std::string dir = path("made");
    EXPECT_EQ(fs_is_dir(dir.c_str()), 0);
    EXPECT_EQ(fs_makedir(dir.c_str()), 0);
    EXPECT_EQ(fs_is_dir(dir.c_str()), 1);
    EXPECT_EQ(fs_makedir(dir.c_str()), 0);  // exists already
    struct stat info;
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    // No permission bit outside 0755 may be set. The bits actually set can still be fewer, since
    // the process umask can clear some.
    EXPECT_EQ(info.st_mode & 0777 & ~0755u, 0u);

    // fs_makedir makes one level only, so a missing parent gives -1.
    EXPECT_EQ(fs_makedir(path("missing/child").c_str()), -1);

    write_file(path("file"), "data");
    EXPECT_EQ(fs_makedir(path("file").c_str()), 0);  // any existing name counts
    EXPECT_EQ(fs_is_dir(path("file").c_str()), 0);

    // One link points at a real directory and one points at a name never created. fs_is_dir
    // follows the first and reports 0 for the second.
    ASSERT_EQ(symlink(dir.c_str(), path("to-dir").c_str()), 0);
    ASSERT_EQ(symlink(path("gone").c_str(), path("dangling").c_str()), 0);
    EXPECT_EQ(fs_is_dir(path("to-dir").c_str()), 1);
    EXPECT_EQ(fs_is_dir(path("dangling").c_str()), 0);
    EXPECT_EQ(fs_is_dir(""), 0);
}

TEST_F(FileSystemTest, ChangeAndReadWorkingDirectory)
{
    char before[4096];
    ASSERT_NE(fs_getcwd(before, sizeof before), nullptr);

    write_file(path("file"), "data");
    // fs_chdir returns 1 on failure, both for a file and for a missing name, and the working
    // directory must stay as it was.
    EXPECT_EQ(fs_chdir(path("file").c_str()), 1);
    EXPECT_EQ(fs_chdir(path("missing").c_str()), 1);
    char now[4096];
    ASSERT_EQ(fs_getcwd(now, sizeof now), now);
    EXPECT_STREQ(now, before);

    char real_root[4096];
    // getcwd reports the resolved path, so root is compared through realpath in case the scratch
    // path runs through a symlink.
    ASSERT_NE(realpath(root.c_str(), real_root), nullptr);
    EXPECT_EQ(fs_chdir(root.c_str()), 0);
    EXPECT_STREQ(fs_getcwd(now, sizeof now), real_root);

    // Too small a buffer fails; a null buffer, or a size below 1, writes nothing.
    std::string small = filled(8);
    EXPECT_EQ(fs_getcwd(&small[0], 2), nullptr);
    EXPECT_EQ(fs_getcwd(nullptr, 4096), nullptr);
    for (int32_t size : {0, -1, INT32_MIN}) {
        small = filled(8);
        EXPECT_EQ(fs_getcwd(&small[0], size), nullptr) << size;
        EXPECT_EQ(small, filled(8)) << size;
    }
    // Restores the starting directory so later tests resolve relative paths as before.
    ASSERT_EQ(fs_chdir(before), 0);
}

TEST(ParentDir, CutsAtTheLastSeparator)
{
    struct Case {
        const char *path;
        int32_t result;
        const char *after;
    } cases[] = {
        {"a/b/c", 0, "a/b"}, {"a/b/", 0, "a/b"}, {"/file", 0, ""}, {"a\\b", 0, "a"},
        {"a\\b/c", 0, "a\\b"}, {"a/b\\c", 0, "a/b"}, {"/", 0, ""}, {"file", 1, "file"},
        {"", 1, ""},
    };
    for (const Case &c : cases) {
        std::string path = c.path;
        // Both '/' and '\\' count as separators, and the last one of either kind wins. With no
        // separator the result is 1 and the text is unchanged.
        EXPECT_EQ(fs_parent_dir(&path[0]), c.result) << c.path;
        EXPECT_STREQ(path.c_str(), c.after) << c.path;
    }
}

TEST_F(FileSystemTest, RemoveAndRename)
{
    std::string full = path("full");
    ASSERT_EQ(fs_makedir(full.c_str()), 0);
    write_file(full + "/inside", "x");
    // Removing a directory that still holds a file fails with 1 and leaves its contents alone.
    EXPECT_EQ(fs_remove(full.c_str()), 1);
    EXPECT_EQ(read_file(full + "/inside"), "x");

    EXPECT_EQ(fs_rename((full + "/inside").c_str(), path("moved").c_str()), 0);
    EXPECT_EQ(read_file(path("moved")), "x");
    EXPECT_EQ(fs_rename((full + "/inside").c_str(), path("again").c_str()), 1);

    EXPECT_EQ(fs_remove(full.c_str()), 0);  // empty now
    EXPECT_EQ(fs_is_dir(full.c_str()), 0);
    EXPECT_EQ(fs_remove(path("moved").c_str()), 0);
    EXPECT_EQ(fs_remove(path("moved").c_str()), 1);
}

// Records each call of the listing: name to is_dir, and the values handed on.
struct Listing {
    std::map<std::string, int32_t> entries;
    int calls = 0;
    // -1 never equals calls, which starts counting at 1, so by default the listing is never
    // stopped.
    int stop_after = -1;
    int32_t type_seen = 0;
};

// Callback for fs_list_dir. It records name to is_dir and the type passed through, then asks the
// listing to stop by returning 1 once calls reaches stop_after.
static int32_t record_entry(const char *name, int32_t is_dir, int32_t type, void *user)
{
    Listing *listing = static_cast<Listing *>(user);
    listing->entries[name] = is_dir;
    listing->calls++;
    listing->type_seen = type;
    return listing->calls == listing->stop_after ? 1 : 0;
}

TEST_F(FileSystemTest, ListDirectory)
{
    Listing empty;
    // Even an empty directory reports "." and "..", and the type argument, 42 here, reaches every
    // callback unchanged.
    EXPECT_EQ(fs_list_dir(root.c_str(), record_entry, 42, &empty), 0);
    EXPECT_EQ(empty.calls, 2);
    EXPECT_EQ(empty.entries, (std::map<std::string, int32_t>{{".", 1}, {"..", 1}}));
    EXPECT_EQ(empty.type_seen, 42);

    ASSERT_EQ(fs_makedir(path("sub").c_str()), 0);
    write_file(path("file"), "x");
    Listing full;
    fs_list_dir(root.c_str(), record_entry, 0, &full);
    EXPECT_EQ(full.entries,
              (std::map<std::string, int32_t>{{".", 1}, {"..", 1}, {"sub", 1}, {"file", 0}}));

    Listing stopped;
    stopped.stop_after = 1;
    // Returning 1 from the first callback ends the listing after that one call, and fs_list_dir
    // still returns 0.
    EXPECT_EQ(fs_list_dir(root.c_str(), record_entry, 0, &stopped), 0);
    EXPECT_EQ(stopped.calls, 1);

    Listing missing;
    // A missing directory also returns 0, but no callback is made.
    EXPECT_EQ(fs_list_dir(path("missing").c_str(), record_entry, 0, &missing), 0);
    EXPECT_EQ(missing.calls, 0);
}

TEST_F(FileSystemTest, ListingPastTheJoinedPathsRoom)
{
    // A directory path of about 2000 characters: joined with a long entry name
    // it passes the 2047 characters the listing can join.
    std::string deep = root;
    // Appends segments of up to 200 'd's until the path reaches 1990 characters. The last segment
    // is shortened to land exactly on 1990.
    while (deep.size() < 1990)
        deep += "/" + std::string(std::min<size_t>(200, 1990 - deep.size()), 'd');
    // fs_makedir makes one level at a time, so each prefix ending at a separator, and finally the
    // whole path, is created in order.
    for (size_t at = root.size() + 1; at <= deep.size(); at++) {
        if (at == deep.size() || deep[at] == '/') {
            ASSERT_EQ(fs_makedir(deep.substr(0, at).c_str()), 0);
        }
    }
    std::string long_name(100, 'n');
    ASSERT_EQ(fs_makedir((deep + "/" + long_name).c_str()), 0);

    Listing listing;
    // 1990 characters plus "/" plus 100 gives 2091, past the 2047 the listing can join. The
    // directory long_name is therefore reported with is_dir 0.
    fs_list_dir(deep.c_str(), record_entry, 0, &listing);
    // The callback gets the whole name; is_dir speaks of the cut path.
    ASSERT_EQ(listing.entries.count(long_name), 1u);
    EXPECT_EQ(listing.entries[long_name], 0);
    EXPECT_EQ(listing.entries["."], 1);
}
