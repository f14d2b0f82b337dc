// The base library: everything the demo needs from the platform below SDL and GL.
//
// Owns: the log sink table and file sink, the tracked heap (block list and
// statistics), file handles, the clock, threads and mutexes.
// Depends on: the C library and POSIX only.
// Threads: only clock_now_us and clock_ticks_per_second are called from the
// audio thread; the rest is main-thread code and takes no lock of its own.
#pragma once

#include <cstdarg>
#include <cstdint>

// ---- log lines and sinks -------------------------------------------------

typedef void (*log_sink_fn)(const char *line);

enum { LOG_MAX_SINKS = 16, LOG_LINE_SIZE = 4096 };

extern log_sink_fn log_sinks[LOG_MAX_SINKS];
extern int32_t log_sink_count;

// "[%08x][%s]: " + message, cut to 4095 characters, handed to every sink.
void log_printf(const char *tag, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
// Registers a sink; once the table is full further registrations are refused.
void log_add_sink(log_sink_fn sink);
void log_add_stdout_sink();
void log_add_null_sink();
// Opens path for writing and registers the file sink once; a later successful
// call moves the sink to the new file, a failed one leaves the old file in place.
void log_add_file_sink(const char *path);

void log_sink_stdout(const char *line);
void log_sink_null(const char *line);
void log_sink_file(const char *line);

// Bounded formatting; the buffer's last byte is always 0. Returns the length of
// the whole text. A size below 1 writes nothing.
int32_t text_format(char *buffer, int32_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int32_t text_format_v(char *buffer, int32_t size, const char *format, va_list args);

// ---- file handles -------------------------------------------------------

typedef struct file_stream *file_handle;  // opaque: really a stdio FILE

enum { FILE_MODE_READ = 1, FILE_MODE_WRITE = 2 };

file_handle file_stdin();
file_handle file_stdout();
file_handle file_stderr();
file_handle file_open(const char *path, int32_t mode);
uint32_t file_read(file_handle file, void *buffer, uint32_t count);
int32_t file_skip(file_handle file, int32_t count);
int32_t file_seek(file_handle file, int32_t offset, int32_t origin);
int64_t file_tell(file_handle file);
// Leaves the position at the start of the file; -1 when it cannot be told.
int64_t file_size(file_handle file);
uint32_t file_write(file_handle file, const void *data, uint32_t count);
int32_t file_close(file_handle file);
int32_t file_flush(file_handle file);

// ---- tracked heap and memory routines -----------------------------------

const uint32_t TRACKED_BLOCK_GUARD = 0xBAADC0DEu;

struct tracked_block {
    const char *file;
    int32_t line;
    int32_t size;
    tracked_block *prev;  // newer neighbour
    tracked_block *next;  // older neighbour
};

struct alloc_stats_record {
    int32_t bytes_in_use;
    int32_t live_blocks;
    int32_t total_allocations;
};

extern tracked_block *tracked_block_list;

// Stops the program with a "mem" line when the heap refuses the block or the
// size is 2^31 or more, so callers never see a null pointer.
void *tracked_alloc(const char *site, int32_t line, uint32_t size, unsigned alignment);
void tracked_free(void *pointer);
void tracked_dump(file_handle file);
int32_t tracked_check_all();
const alloc_stats_record *alloc_stats_get();

void mem_copy(void *destination, const void *source, uint32_t n);
void mem_move(void *destination, const void *source, uint32_t n);
void mem_zero(void *block, uint32_t n);
int32_t mem_compare(const void *a, const void *b, int32_t n);

// ---- clock, sleep, threads and mutexes ----------------------------------

int64_t clock_now_us();
int64_t clock_ticks_per_second();
int64_t clock_now_seconds();
// "%Y-%m-%d_%H-%M-%S" in local time: 19, or 0 when it does not fit.
int32_t clock_local_stamp(char *buffer, int32_t size);
// Negative times sleep 0 ms; returns 0, or -1 when a signal cut the sleep short.
int32_t sleep_ms(int32_t ms);

typedef void *thread_handle;
typedef void *(*thread_fn)(void *user);
const thread_handle THREAD_NONE = nullptr;  // what a refused thread_create gives

thread_handle thread_create(thread_fn fn, void *user);
int32_t thread_join(thread_handle thread);
int32_t thread_wait(thread_handle thread);
int32_t thread_yield();
int32_t thread_detach(thread_handle thread);

typedef void *mutex_handle;

mutex_handle mutex_create();
int32_t mutex_lock(mutex_handle mutex);
int32_t mutex_trylock(mutex_handle mutex);
int32_t mutex_unlock(mutex_handle mutex);
void mutex_destroy(mutex_handle mutex);
