// The microsecond clock, sleeping, threads and mutexes: thin POSIX layers.
//
// Owns: no state; a thread or mutex handle is all there is of one.
// Depends on: the tracked heap (mutexes live in tracked blocks), POSIX.
// Threads: the clock and sleep are safe anywhere; clock_local_stamp is not
// (it goes through localtime).
#include "base/system.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/time.h>

int64_t clock_now_us()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return (int64_t)now.tv_sec * 1000000 + (int64_t)now.tv_usec;
}

int64_t clock_ticks_per_second() { return 1000000; }

int64_t clock_now_seconds() { return (int64_t)time(nullptr); }

int32_t clock_local_stamp(char *buffer, int32_t size)
{
    if (size < 1)
        return 0;
    time_t now = time(nullptr);
    struct tm *local = localtime(&now);
    size_t written = strftime(buffer, (size_t)size, "%Y-%m-%d_%H-%M-%S", local);
    buffer[size - 1] = 0;
    return (int32_t)written;
}

int32_t sleep_ms(int32_t ms)
{
    // Microseconds in 64 bits: no count of milliseconds overflows.
    int64_t us = ms < 0 ? 0 : (int64_t)ms * 1000;
    timespec wait;
    wait.tv_sec = (time_t)(us / 1000000);
    wait.tv_nsec = (long)(us % 1000000) * 1000;
    return nanosleep(&wait, nullptr) == 0 ? 0 : -1;
}

static_assert(sizeof(pthread_t) <= sizeof(thread_handle), "a thread id fits a handle");

static pthread_t thread_id(thread_handle thread) { return (pthread_t)(uintptr_t)thread; }

thread_handle thread_create(thread_fn fn, void *user)
{
    pthread_t id;
    if (pthread_create(&id, nullptr, fn, user) != 0)
        return THREAD_NONE;
    return (thread_handle)(uintptr_t)id;
}

int32_t thread_join(thread_handle thread) { return pthread_join(thread_id(thread), nullptr); }
int32_t thread_wait(thread_handle thread) { return thread_join(thread); }
int32_t thread_yield() { return sched_yield(); }
int32_t thread_detach(thread_handle thread) { return pthread_detach(thread_id(thread)); }

mutex_handle mutex_create()
{
    void *block = tracked_alloc("src/base/system", 432, sizeof(pthread_mutex_t), 4);
    pthread_mutex_init(static_cast<pthread_mutex_t *>(block), nullptr);
    return block;
}

static pthread_mutex_t *platform_mutex(mutex_handle mutex)
{
    return static_cast<pthread_mutex_t *>(mutex);
}

int32_t mutex_lock(mutex_handle mutex) { return pthread_mutex_lock(platform_mutex(mutex)); }
int32_t mutex_trylock(mutex_handle mutex) { return pthread_mutex_trylock(platform_mutex(mutex)); }
int32_t mutex_unlock(mutex_handle mutex) { return pthread_mutex_unlock(platform_mutex(mutex)); }

void mutex_destroy(mutex_handle mutex)
{
    pthread_mutex_destroy(platform_mutex(mutex));
    tracked_free(mutex);
}
