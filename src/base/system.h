// The base library: everything the demo needs from the platform below SDL and GL.
//
// Owns: the log sink table and file sink, the tracked heap (block list and
// statistics), file handles, the clock, threads and mutexes, the datagram
// traffic counters; beside them stateless file-system, address, text and
// UTF-8 routines and the debugging aids.
// Depends on: the C library and POSIX only.
// Threads: only clock_now_us and clock_ticks_per_second are called from the
// audio thread; the rest is main-thread code and takes no lock of its own.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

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

// Opens path for reading only when it names a regular file (links followed):
// a FIFO or a device could block the open or a read for ever. The test is
// made on the opened descriptor, so nothing can take the file's place
// between test and open. Null otherwise, or when the open fails; nothing is
// logged. On null errno says why the open failed, or is 0 when the path
// opened but is no regular file. The stream is closed with fclose (or
// file_close).
FILE *file_open_regular(const char *path);
// The same open as a file handle.
file_handle file_open_regular_handle(const char *path);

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

// ---- storage path and file system ---------------------------------------

// One directory entry: its own name, 1 when it is a directory, and the
// listing's type and user values unchanged. Non-zero stops the listing.
typedef int32_t (*fs_list_fn)(const char *name, int32_t is_dir, int32_t type, void *user);

// "$HOME/.application" with the application part lower-cased: 0, or -1 when
// HOME is unset or size is below 1 (then nothing is written).
int32_t fs_storage_path(const char *application, char *buffer, int32_t size);
// mkdir with mode 0755: 0, also when the name exists already; else -1.
int32_t fs_makedir(const char *path);
// 1 when path (links followed) is a directory, else 0.
int32_t fs_is_dir(const char *path);
// 0, or 1 when path is no directory or the change fails.
int32_t fs_chdir(const char *path);
// The buffer, or null (null buffer, size below 1, or the path does not fit).
char *fs_getcwd(char *buffer, int32_t size);
// Cuts path at its last "/" or "\": 0, or 1 when there is none.
int32_t fs_parent_dir(char *path);
// 0, or 1 on failure.
int32_t fs_remove(const char *path);
int32_t fs_rename(const char *old_path, const char *new_path);
// Calls callback for every entry, "." and ".." included, unsorted; always 0.
int32_t fs_list_dir(const char *path, fs_list_fn callback, int32_t type, void *user);

// ---- network addresses --------------------------------------------------

struct sockaddr;
struct sockaddr_in;
struct sockaddr_in6;

enum { NETADDR_IPV4 = 1, NETADDR_IPV6 = 2, NETADDR_ALL_HOSTS = 4 };

// Records are compared bytewise: whoever fills one clears all of it first.
struct NETADDR {
    uint32_t type;             // NETADDR_* bits; 0 for no address
    unsigned char address[16];  // network order; IPv4 uses the first four
    uint16_t port;             // host order; 0 for no port
};

// memcmp over the whole records.
int net_addr_compare(const NETADDR *a, const NETADDR *b);
// "a.b.c.d[:port]", "[x:x:x:x:x:x:x:x][:port]" or "unknown type %d"; returns
// text_format's result. 48 bytes hold every text.
int net_addr_to_text(const NETADDR *addr, char *buffer, int size);
// One decimal octet at *cursor: 0, or -1 (no digit, or above 255).
int net_parse_octet(unsigned char *byte, const char **cursor);
// Numeric "a.b.c.d[:port]" or "[ipv6][:port]"; 0, or -1.
int net_addr_parse(NETADDR *addr, const char *text);
// "name[:port]" or "[name][:port]" through the system resolver; family 1 asks
// for IPv4, 2 for IPv6, anything else for either. 0, or -1. Blocks.
int net_resolve_host(const char *text, NETADDR *addr, int family);
void net_addr_from_sockaddr(const sockaddr *socket_address, NETADDR *addr);
void net_addr_to_sockaddr_ipv4(const NETADDR *addr, sockaddr_in *socket_address);
void net_addr_to_sockaddr_ipv6(const NETADDR *addr, sockaddr_in6 *socket_address);

// ---- datagram and stream sockets ----------------------------------------

// Up to one descriptor per family; a descriptor below 0 is absent.
struct net_dual_socket {
    int32_t type;  // NETADDR_IPV4 | NETADDR_IPV6 of the open descriptors
    int32_t ipv4_fd;
    int32_t ipv6_fd;
};

extern const net_dual_socket net_no_socket;

struct net_traffic {
    uint32_t packets_sent;
    uint32_t bytes_sent;
    uint32_t packets_received;
    uint32_t bytes_received;
};

// Counted by the datagram send and receive only; never reset.
extern net_traffic net_traffic_total;

// One bound, non-blocking, broadcast-capable datagram descriptor, or -1.
int net_dgram_create(int family, const sockaddr *socket_address, int length);
// A descriptor for each family bit of bind_address that opens.
net_dual_socket net_dgram_open(NETADDR bind_address);
// The socket addresses a send goes to: with NETADDR_ALL_HOSTS the IPv4
// broadcast address or the IPv6 all-nodes address ff02::1 at the port, else
// the destination itself.
void net_dgram_destination_ipv4(const NETADDR *destination, sockaddr_in *socket_address);
void net_dgram_destination_ipv6(const NETADDR *destination, sockaddr_in6 *socket_address);
// Sends to each family of destination; the last sendto's result, or -1.
int net_dgram_send(net_dual_socket sock, const NETADDR *destination, const void *data, int size);
// One datagram, IPv4 first: its length, 0, or -1 (see net_try_again).
int net_dgram_receive(net_dual_socket sock, NETADDR *sender, void *buffer, int size);
int net_dgram_close(net_dual_socket sock);

// IPv4 only: a blocking stream descriptor bound to bind_address.
net_dual_socket net_stream_open(const NETADDR *bind_address);
int net_stream_listen(net_dual_socket sock, int backlog);
// The new descriptor, or 0; new_socket's type tells whether one was accepted.
int net_stream_accept(net_dual_socket sock, net_dual_socket *new_socket, NETADDR *peer);
int net_stream_close(net_dual_socket sock);

int net_blocking_off(net_dual_socket sock);
int net_blocking_on(net_dual_socket sock);
// 1 when a descriptor turns readable within milliseconds, else 0; any
// descriptor number, and a negative timeout only looks.
int net_wait_readable(net_dual_socket sock, int milliseconds);
int net_last_error();
// 1 when the last error was EAGAIN (a non-blocking call found nothing).
int net_try_again();
void net_traffic_get(net_traffic *out);

int net_reserved_1();
int net_reserved_2();
int net_reserved_3();
int net_reserved_4();
int net_reserved_5();

// ---- text and byte routines ---------------------------------------------

int32_t text_length(const char *text);
int32_t text_compare(const char *a, const char *b);
int32_t text_compare_nocase(const char *a, const char *b);
// A negative count compares the whole texts.
int32_t text_compare_n(const char *a, const char *b, int32_t count);
int64_t text_to_int(const char *text);
float text_to_float(const char *text);

// Bounded writers: the result is always terminated at size - 1; a size below
// 1 writes nothing.
void text_append(char *destination, const char *source, int32_t size);
void text_copy(char *destination, const char *source, int32_t size);

// In-place cleaners; none changes the text's length.
void text_force_ascii(char *text);                 // low 7 bits, controls to blanks
void text_blank_controls(char *text);              // bytes 1 to 31 to blanks
void text_blank_controls_keep_layout(char *text);  // the same, but TAB, LF, CR

// The leftmost match, or null; an empty text matches nothing.
const char *text_find(const char *text, const char *needle);
const char *text_find_nocase(const char *text, const char *needle);

// "AB " per byte for at most size / 4 - 4 bytes; nothing when that is below 1.
void text_hex_dump(char *destination, int32_t size, const void *bytes, int32_t count);
// Reverses the bytes of each of count elements of element_size bytes.
void mem_reverse_byte_order(void *block, uint32_t element_size, int32_t count);

int32_t text_char_is_whitespace(char c);  // LF, space, TAB
char text_char_upper(char c);             // a to z only, no locale
// h = h * 33 + c from 5381, bytes taken as signed.
uint32_t text_hash(const char *text);

// ---- UTF-8 routines -----------------------------------------------------

// Index of the first byte of the character before index (0 stays 0).
int32_t utf8_step_back(const char *text, int32_t index);
// Index just past the character at index; never past the terminator.
int32_t utf8_step_forward(const char *text, int32_t index);
// 1 to 4 bytes, no terminator; 0 for a code point outside 0 to U+10FFFF.
int32_t utf8_write_char(char *destination, int32_t code_point);
// The code point at *cursor, or -1; moves *cursor on (past the terminator
// when it reads it, giving 0).
int32_t utf8_read_char(const char **cursor);
// 1 when every lead byte has its continuation bytes, else 0.
int32_t utf8_is_valid(const char *text);

// ---- assertion, trap and message box ------------------------------------

// Stops the program here.
[[noreturn]] void dbg_break();
// With test 0: logs "file(line): message" under "assert", then stops.
void dbg_assert(const char *file, int32_t line, int32_t test, const char *message);

enum { MSGBOX_ARGUMENT_COUNT = 5 };

// The message box's command: "xmessage" "-center" "-title" title text, then a
// null. The texts are handed over as they are; no shell ever reads them.
void msgbox_arguments(const char *title, const char *text,
                      const char *arguments[MSGBOX_ARGUMENT_COUNT + 1]);
// Shows title and text with xmessage, waits for it to close and logs its wait
// status under "gui/msgbox".
void gui_msgbox(const char *title, const char *text);
