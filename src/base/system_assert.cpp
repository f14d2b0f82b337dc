// Debugging aids: the trap, the assertion and the message box.
//
// Owns: no state.
// Depends on: the logger ("assert" and "gui/msgbox" lines), posix_spawn, and
// the X11 utility xmessage found on PATH.
// Threads: the trap and the assertion anywhere; gui_msgbox blocks its caller
// until the window is closed.
#include "base/system.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

void dbg_break() { __builtin_trap(); }

void dbg_assert(const char *file, int32_t line, int32_t test, const char *message)
{
    if (test)
        return;
    log_printf("assert", "%s(%d): %s", file, line, message);
    dbg_break();
}

void msgbox_arguments(const char *title, const char *text,
                      const char *arguments[MSGBOX_ARGUMENT_COUNT + 1])
{
    arguments[0] = "xmessage";
    arguments[1] = "-center";
    arguments[2] = "-title";
    arguments[3] = title;
    arguments[4] = text;
    arguments[5] = nullptr;
}

// Runs the program named by arguments[0] (searched on PATH) with the
// arguments as they are, no shell between, and waits for it. The result is
// its wait status; a program that cannot be started reports the status of an
// exit with 127, as a shell would for a missing command.
static int run_and_wait(const char *const arguments[])
{
    pid_t child;
    int failed = posix_spawnp(&child, arguments[0], nullptr, nullptr,
                              const_cast<char *const *>(arguments), environ);
    if (failed)
        return 127 << 8;
    int status;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

void gui_msgbox(const char *title, const char *text)
{
    const char *arguments[MSGBOX_ARGUMENT_COUNT + 1];
    msgbox_arguments(title, text, arguments);
    log_printf("gui/msgbox", "result = %i", run_and_wait(arguments));
}
