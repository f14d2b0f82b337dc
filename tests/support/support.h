// Helpers shared by every test binary: capturing log lines, scratch files.
#pragma once

#include <string>
#include <vector>

// Registers (once per process) a sink that records every log line.
void log_capture_install();
// The lines recorded since the last clear, without their time stamps' values
// touched.
const std::vector<std::string> &log_capture_lines();
void log_capture_clear();
// A line with its "[xxxxxxxx]" time field cut off: "[tag]: message".
std::string log_without_time(const std::string &line);

// A fresh directory under the system's temporary folder, removed at exit.
std::string scratch_dir();
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);

// Whether a descriptor is in non-blocking mode, and whether it is open.
bool fd_non_blocking(int fd);
bool fd_is_open(int fd);
