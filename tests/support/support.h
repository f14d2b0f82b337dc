// Helpers shared by every test binary: capturing log lines and standard
// output, scratch files and device nodes, the tools' binaries, exact float
// comparisons, network address text and descriptor checks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct NETADDR;

// Registers (once per process) a sink that records every log line.
void log_capture_install();
// The lines recorded since the last clear, without their time stamps' values
// touched.
const std::vector<std::string> &log_capture_lines();
void log_capture_clear();
// A line with its "[xxxxxxxx]" time field cut off: "[tag]: message".
std::string log_without_time(const std::string &line);
// The recorded lines, each with its time field cut off.
std::vector<std::string> log_messages();

// What a call prints on standard output.
std::string stdout_of(const std::function<void()> &call);
// What a call has written through to standard output's descriptor by the
// time it returns, the stream fully buffered as in a pipe or a file: lines it
// leaves in the stream's buffer are missing (they come out later). The
// stream's own buffering is restored afterwards.
std::string stdout_flushed_by(const std::function<void()> &call);

// A fresh directory under the system's temporary folder, removed at exit.
std::string scratch_dir();
// The folder `name` in scratch_dir(), made empty: what an earlier case left
// there goes.
std::string scratch_subdir(const std::string &name);
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);
// Makes a character device node (`major`, `minor`) at `path`, for a test's
// own folder; false, with why in `reason`, where the test may not make one
// or its file system opens no devices (mounted nodev).
bool make_device(const std::string &path, unsigned major, unsigned minor, std::string &reason);
// A tool of the build by its folder under tools/ and its name; empty when
// the build has none (built without the tools).
std::string tool_binary(const char *folder, const char *tool);

// The bits of a float32, for results that must match to the bit (0 and -0
// included).
uint32_t float_bits(float f);

// An address as net_addr_to_text writes it.
std::string addr_text(const NETADDR &addr);

// Whether a descriptor is in non-blocking mode, and whether it is open.
bool fd_non_blocking(int fd);
bool fd_is_open(int fd);
