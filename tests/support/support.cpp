// Log capture, standard output capture, scratch files and small helpers (see support.h).
#include "support/support.h"

#include "base/system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Shared by every test in the process; nothing here clears it between tests, only
// log_capture_clear.
static std::vector<std::string> captured;

static void capture_sink(const char *line) { captured.emplace_back(line); }

void log_capture_install()
{
    // Without the flag a second call would add a second sink and every line would be recorded
    // twice.
    static bool installed = false;
    if (!installed)
        log_add_sink(capture_sink);
    installed = true;
}

const std::vector<std::string> &log_capture_lines() { return captured; }
void log_capture_clear() { captured.clear(); }

std::string log_without_time(const std::string &line)
{
    // Drops the first 10 characters, so "[12345678][snd]: open" becomes "[snd]: open"; a shorter
    // line comes back whole instead of making substr throw.
    return line.size() >= 10 ? line.substr(10) : line;
}

std::vector<std::string> log_messages()
{
    std::vector<std::string> messages;
    for (const std::string &line : captured)
        messages.push_back(log_without_time(line));
    return messages;
}

uint32_t float_bits(float f)
{
    uint32_t u;
    // memcpy reads the bits without breaking aliasing rules: 0.0f gives 0 and -0.0f gives
    // 0x80000000.
    memcpy(&u, &f, sizeof u);
    return u;
}

std::string addr_text(const NETADDR &addr)
{
    char buffer[48];
    net_addr_to_text(&addr, buffer, sizeof buffer);
    return buffer;
}

std::string stdout_of(const std::function<void()> &call)
{
    testing::internal::CaptureStdout();
    call();
    // Flushed so what the call left in the stream's buffer reaches the capture before it is read.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Standard output's buffering mode, as glibc keeps it: line-buffered,
// unbuffered (a one-byte buffer) or fully buffered. A stream that has not
// written yet has no buffer: it will choose as glibc does, by the terminal.
static int stdout_buffering()
{
    if (__flbf(stdout))
        return _IOLBF;
    size_t size = __fbufsize(stdout);
    if (size == 0)
        return isatty(1) ? _IOLBF : _IOFBF;
    return size == 1 ? _IONBF : _IOFBF;
}

std::string stdout_flushed_by(const std::function<void()> &call)
{
    // Not through gtest's capture: it flushes every stream before it reads.
    fflush(stdout);
    int buffering = stdout_buffering();
    // Full buffering means only what the call flushes, or what overflows the buffer, reaches
    // descriptor 1, as when the output is a pipe.
    setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    FILE *capture = tmpfile();
    int saved = dup(1);
    dup2(fileno(capture), 1);
    call();
    std::string written;
    char buffer[4096];
    ssize_t n;
    // pread reads from offset 0 without moving the file offset that descriptor 1 shares with the
    // capture, and runs before the flush below, so only bytes written by the time the call
    // returned count.
    for (off_t at = 0; (n = pread(fileno(capture), buffer, sizeof buffer, at)) > 0; at += n)
        written.append(buffer, (size_t)n);
    // What is left in the buffer goes to the capture file, not the output.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    fclose(capture);
    setvbuf(stdout, nullptr, buffering, BUFSIZ);
    return written;
}

static std::string scratch_path;

static void remove_scratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch_path, ignored);
}

std::string scratch_dir()
{
    // Made on the first call only; later calls return the same folder, and the atexit handler
    // removes it with all it holds.
    if (scratch_path.empty()) {
        char pattern[] = "/tmp/tesmira-test-XXXXXX";
        // mkdtemp fills in the Xs of the array in place; no test can run without the folder, hence
        // abort.
        if (!mkdtemp(pattern))
            abort();
        scratch_path = pattern;
        atexit(remove_scratch);
    }
    return scratch_path;
}

std::string scratch_subdir(const std::string &name)
{
    std::string dir = scratch_dir() + "/" + name;
    // Unlike remove_scratch, these overloads throw on errors instead of ignoring them.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

bool make_device(const std::string &path, unsigned major, unsigned minor, std::string &reason)
{
    struct statvfs volume;
    // When statvfs fails this check is skipped and mknod's own error becomes the reason.
    if (statvfs(std::filesystem::path(path).parent_path().c_str(), &volume) == 0 && (volume.f_flag & ST_NODEV)) {
        reason = "its file system opens no devices";
        return false;
    }
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0) {
        reason = strerror(errno);
        return false;
    }
    return true;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    // A file that cannot be opened gives an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string tool_binary(const char *folder, const char *tool)
{
    std::string binary = std::string(TESMIRA_BINARY_DIR "/tools/") + folder + "/" + tool;
    return std::filesystem::exists(binary) ? binary : "";
}
