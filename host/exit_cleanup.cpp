/*
** Removing a program's leftovers when it ends on a signal, a console event
** or a crash. The handlers may run at any instant of the main thread (inside
** malloc, inside the plug-in), so they touch only the slots below and the
** system's own calls that are safe there (unlink, rmdir, write, raise; on
** Windows DeleteFileW, RemoveDirectoryW, WriteFile).
**
** Invariant: a slot whose serial is not 0 holds a whole, terminated path;
** the main thread writes the path before the serial and clears the serial
** before it writes a path again, so a handler never reads half a path.
*/
#include "exit_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <unistd.h>
#endif

namespace footplate {

namespace {

using Char = std::filesystem::path::value_type;

/* Paths held at once: a run marks its train folder's few paths and one part-written file per output. */
constexpr int SLOTS = 64;
/* The longest path held, in the platform's characters with the terminator: PATH_MAX on Linux. */
constexpr size_t PATH_ROOM = 4096;

struct Slot {
    volatile std::sig_atomic_t serial;   /* the order it was marked in, from 1; 0: free */
    Char                       path[PATH_ROOM];
};

Slot slots[SLOTS];
/* The last serial given; marks are made on the main thread only. */
std::sig_atomic_t lastSerial = 0;
/* The program's name for the line a handler writes. */
const char* programName = "footplate";

/* Removes every marked path, newest first: a folder's files go before the folder. */
void RemoveMarked()
{
    for (;;) {
        int newest = -1;
        for (int i = 0; i < SLOTS; ++i)
            if (slots[i].serial != 0 && (newest < 0 || slots[i].serial > slots[newest].serial))
                newest = i;
        if (newest < 0)
            return;
        const Char* path = slots[newest].path;
#if defined(_WIN32)
        if (!DeleteFileW(path))
            RemoveDirectoryW(path);
#else
        if (unlink(path) != 0)
            rmdir(path);
#endif
        slots[newest].serial = 0;
    }
}

void WriteError(const char* text)
{
#if defined(_WIN32)
    DWORD written = 0;
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    WriteFile(err, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
#else
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
#endif
}

/* "footplate: error: stopped by SIGINT; its temporary files are removed" */
void SayWhy(const char* what)
{
    WriteError("\n");
    WriteError(programName);
    WriteError(": error: ");
    WriteError(what);
    WriteError("; its temporary files are removed\n");
}

#if defined(_WIN32)

BOOL WINAPI ConsoleEvent(DWORD event)
{
    SayWhy(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? "stopped by Ctrl+C" : "stopped: its console closed");
    RemoveMarked();
    return FALSE;   /* the default handler then ends the process */
}

LONG WINAPI Crashed(EXCEPTION_POINTERS*)
{
    SayWhy("crashed (in the plug-in, or in the program itself)");
    RemoveMarked();
    return EXCEPTION_CONTINUE_SEARCH;
}

void Aborted(int)
{
    SayWhy("aborted");
    RemoveMarked();
}

#else

/* The signals handled and what each means to the user. */
const struct {
    int         number;
    const char* why;
} SIGNALS[] = {
    {SIGINT, "stopped by SIGINT"},
    {SIGTERM, "stopped by SIGTERM"},
    {SIGHUP, "stopped by SIGHUP"},
    {SIGSEGV, "crashed with SIGSEGV (in the plug-in, or in the program itself)"},
    {SIGBUS, "crashed with SIGBUS (in the plug-in, or in the program itself)"},
    {SIGFPE, "crashed with SIGFPE (in the plug-in, or in the program itself)"},
    {SIGILL, "crashed with SIGILL (in the plug-in, or in the program itself)"},
    {SIGABRT, "aborted"},
};

/* A stack of its own for the handler, so that a plug-in that overflows its stack is still cleaned up after. */
alignas(16) char handlerStack[1 << 16];

void Ended(int number)
{
    for (const auto& s : SIGNALS)
        if (s.number == number)
            SayWhy(s.why);
    RemoveMarked();
    /* The disposition is the default again (SA_RESETHAND): the signal ends the process once this returns. */
    raise(number);
}

#endif

} // namespace

void RemoveLeftoversOnAbnormalExit(const char* program)
{
    programName = program;
#if defined(_WIN32)
    SetConsoleCtrlHandler(ConsoleEvent, TRUE);
    SetUnhandledExceptionFilter(Crashed);
    std::signal(SIGABRT, Aborted);
#else
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = Ended;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const auto& s : SIGNALS)
        sigaddset(&action.sa_mask, s.number);
    for (const auto& s : SIGNALS) {
        /* A signal the caller ignores (nohup's SIGHUP) stays ignored. */
        struct sigaction old {};
        if (sigaction(s.number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(s.number, &action, nullptr);
    }
#endif
}

int MarkForRemoval(const std::filesystem::path& path)
{
    const auto& text = path.native();
    if (text.size() >= PATH_ROOM)
        return NO_MARK;
    for (int i = 0; i < SLOTS; ++i) {
        if (slots[i].serial != 0)
            continue;
        std::memcpy(slots[i].path, text.c_str(), (text.size() + 1) * sizeof(Char));
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slots[i].serial = ++lastSerial;
        return i;
    }
    return NO_MARK;
}

void UnmarkForRemoval(int mark)
{
    if (mark >= 0 && mark < SLOTS)
        slots[mark].serial = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

} // namespace footplate
