// The tracked heap (blocks with their allocation site and a guard word behind
// the user bytes) and the memory routines with 32-bit lengths.
//
// Owns: tracked_block_list and the allocation statistics.
// Depends on: the logger and file handles, malloc and free.
// Threads: main thread only; nothing here takes a lock.
#include "base/system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(tracked_block) % 16 == 0, "user bytes keep the heap's alignment");

tracked_block *tracked_block_list = nullptr;
static alloc_stats_record alloc_stats = {0, 0, 0};

static unsigned char *user_bytes(tracked_block *block)
{
    return reinterpret_cast<unsigned char *>(block + 1);
}

static tracked_block *header_of(void *pointer)
{
    return static_cast<tracked_block *>(pointer) - 1;
}

// The guard sits right behind the user bytes, at any alignment.
static bool guard_intact(tracked_block *block)
{
    uint32_t guard;
    memcpy(&guard, user_bytes(block) + block->size, sizeof guard);
    return guard == TRACKED_BLOCK_GUARD;
}

// The statistics are int32 and wrap, as unsigned numbers do, rather than
// overflow: live blocks of 2 GiB and more in all are possible.
static void count(int32_t *counter, uint32_t change)
{
    *counter = (int32_t)((uint32_t)*counter + change);
}

[[noreturn]] static void refuse_block(const char *site, int32_t line, uint32_t size)
{
    log_printf("mem", "out of memory: %u bytes for %s(%d)", size, site, line);
    abort();
}

void *tracked_alloc(const char *site, int32_t line, uint32_t size, unsigned)
{
    // The header keeps the size as int32, so larger blocks cannot be tracked.
    if (size > (uint32_t)INT32_MAX)
        refuse_block(site, line, size);
    size_t total = sizeof(tracked_block) + (size_t)size + sizeof TRACKED_BLOCK_GUARD;
    tracked_block *block = static_cast<tracked_block *>(malloc(total));
    if (!block)
        refuse_block(site, line, size);

    count(&alloc_stats.bytes_in_use, size);
    count(&alloc_stats.total_allocations, 1);
    count(&alloc_stats.live_blocks, 1);

    block->file = site;
    block->line = line;
    block->size = (int32_t)size;
    memcpy(user_bytes(block) + size, &TRACKED_BLOCK_GUARD, sizeof TRACKED_BLOCK_GUARD);

    block->prev = nullptr;
    block->next = tracked_block_list;
    if (tracked_block_list)
        tracked_block_list->prev = block;
    tracked_block_list = block;
    return user_bytes(block);
}

void tracked_free(void *pointer)
{
    if (!pointer)
        return;
    tracked_block *block = header_of(pointer);
    if (!guard_intact(block))
        log_printf("mem", "!! %p", pointer);

    count(&alloc_stats.bytes_in_use, 0u - (uint32_t)block->size);
    count(&alloc_stats.live_blocks, 0u - 1u);

    if (block->prev)
        block->prev->next = block->next;
    else
        tracked_block_list = block->next;
    if (block->next)
        block->next->prev = block->prev;
    free(block);
}

void tracked_dump(file_handle file)
{
    if (!file)
        file = file_open("memory.txt", FILE_MODE_WRITE);
    if (!file)
        return;
    for (tracked_block *block = tracked_block_list; block; block = block->next) {
        char line[1024];
        text_format(line, sizeof line, "%s(%d): %d\n", block->file, block->line, block->size);
        file_write(file, line, (uint32_t)strlen(line));
    }
    file_close(file);
}

int32_t tracked_check_all()
{
    for (tracked_block *block = tracked_block_list; block; block = block->next) {
        if (!guard_intact(block)) {
            log_printf("mem", "Memory check failed at %s(%d): %d", block->file, block->line,
                       block->size);
            return 0;
        }
    }
    return 1;
}

const alloc_stats_record *alloc_stats_get() { return &alloc_stats; }

void mem_copy(void *destination, const void *source, uint32_t n)
{
    memcpy(destination, source, (size_t)n);
}

void mem_move(void *destination, const void *source, uint32_t n)
{
    memmove(destination, source, (size_t)n);
}

void mem_zero(void *block, uint32_t n) { memset(block, 0, (size_t)n); }

int32_t mem_compare(const void *a, const void *b, int32_t n)
{
    if (n <= 0)
        return 0;
    return memcmp(a, b, (size_t)n);
}
