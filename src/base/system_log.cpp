// Log lines and sinks, and the bounded text formatter they are built with.
//
// Owns: log_sinks, log_sink_count, the file sink's file.
// Depends on: the file handles (for the file sink), stdio, time.
// Threads: any thread may log; registration happens before other threads log.
#include "base/system.h"

#include <cstdio>
#include <cstring>
#include <ctime>

log_sink_fn log_sinks[LOG_MAX_SINKS];
int32_t log_sink_count = 0;

static file_handle log_file = nullptr;

int32_t text_format_v(char *buffer, int32_t size, const char *format, va_list args)
{
    if (size < 1)
        return vsnprintf(nullptr, 0, format, args);
    int32_t result = vsnprintf(buffer, (size_t)size, format, args);
    buffer[size - 1] = 0;
    return result;
}

int32_t text_format(char *buffer, int32_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int32_t result = text_format_v(buffer, size, format, args);
    va_end(args);
    return result;
}

void log_printf(const char *tag, const char *format, ...)
{
    char line[LOG_LINE_SIZE];
    uint32_t now = (uint32_t)time(nullptr);
    text_format(line, sizeof line, "[%08x][%s]: ", now, tag);
    size_t prefix = strlen(line);

    va_list args;
    va_start(args, format);
    vsnprintf(line + prefix, sizeof line - prefix, format, args);
    va_end(args);

    // The count is read again on every step: a sink may register another one.
    for (int32_t i = 0; i < log_sink_count; i++)
        log_sinks[i](line);
}

void log_add_sink(log_sink_fn sink)
{
    if (log_sink_count >= LOG_MAX_SINKS)
        return;
    log_sinks[log_sink_count] = sink;
    log_sink_count++;
}

void log_sink_stdout(const char *line)
{
    puts(line);
    fflush(stdout);
}

void log_sink_null(const char *) {}

void log_sink_file(const char *line)
{
    file_write(log_file, line, (uint32_t)strlen(line));
    file_write(log_file, "\n", 1);
    file_flush(log_file);
}

void log_add_stdout_sink() { log_add_sink(log_sink_stdout); }
void log_add_null_sink() { log_add_sink(log_sink_null); }

void log_add_file_sink(const char *path)
{
    file_handle opened = file_open(path, FILE_MODE_WRITE);
    if (!opened) {
        log_printf("dbg/logger", "failed to open '%s' for logging", path);
        return;
    }
    // One file sink only: a later call moves it to the new file, so the sink
    // is never left without a file and never registered twice.
    if (log_file) {
        file_close(log_file);
        log_file = opened;
        return;
    }
    log_file = opened;
    log_add_sink(log_sink_file);
}
