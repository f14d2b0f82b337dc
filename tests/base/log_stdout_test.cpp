// The standard-output sink and the file sink, each in a process of its own
// state: these register sinks that stay for the rest of the binary.
#include "base/system.h"
#include "support/support.h"

#include <gtest/gtest.h>

TEST(StdoutSink, WritesLineAndNewlineEachRegistration)
{
    std::string out = stdout_of([] {
        log_printf("", "lost: no sink yet");
        log_add_stdout_sink();
        log_printf("net", "ends in newline\n");
        log_add_stdout_sink();
        log_printf("", "twice");
    });

    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(log_without_time(lines[0]), "[net]: ends in newline");
    EXPECT_EQ(lines[1], "");  // the message's own newline, then the sink's
    EXPECT_EQ(log_without_time(lines[2]), "[]: twice");
    EXPECT_EQ(lines[3], lines[2]);
}

TEST(FileSink, FailedOpenIsReportedAndRegistersNothing)
{
    log_capture_install();
    log_capture_clear();
    int32_t before = log_sink_count;
    std::string missing = scratch_dir() + "/no/such/dir/log.txt";
    log_add_file_sink(missing.c_str());
    EXPECT_EQ(log_sink_count, before);
    ASSERT_EQ(log_capture_lines().size(), 1u);
    EXPECT_EQ(log_without_time(log_capture_lines()[0]),
              "[dbg/logger]: failed to open '" + missing + "' for logging");
}

TEST(FileSink, EmptiesFileWritesLinesAndMovesOnSecondCall)
{
    log_capture_install();
    std::string first = scratch_dir() + "/first.log";
    std::string second = scratch_dir() + "/second.log";
    write_file(first, "old contents\n");

    int32_t before = log_sink_count;
    log_add_file_sink(first.c_str());
    EXPECT_EQ(log_sink_count, before + 1);
    log_printf("a", "one");
    EXPECT_EQ(log_without_time(read_file(first)), "[a]: one\n");  // flushed at once

    // A failed later call keeps the sink on its file.
    log_add_file_sink((scratch_dir() + "/missing/x.log").c_str());
    log_printf("a", "two");
    std::string text = read_file(first);
    EXPECT_NE(text.find("[a]: two\n"), std::string::npos);

    // A successful later call moves the one sink to the new file.
    log_add_file_sink(second.c_str());
    EXPECT_EQ(log_sink_count, before + 1);
    log_printf("a", "three");
    EXPECT_EQ(log_without_time(read_file(second)), "[a]: three\n");
    EXPECT_EQ(read_file(first).find("three"), std::string::npos);
}
