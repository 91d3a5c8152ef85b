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
#  include <iterator>
#  include <string>
#  include <system_error>
#  include <vector>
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

/* Libraries loaded at once from marked paths: a run loads one plug-in. */
constexpr int LIBRARY_SLOTS = 8;
/* Each loaded library, or null; written on the main thread only. */
void* volatile libraries[LIBRARY_SLOTS];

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

/* The main thread, which a console event's handler suspends. */
HANDLE mainThread = nullptr;
/* How long a console event's handler waits for the libraries to unload, ms. */
constexpr DWORD UNLOAD_WAIT_MS = 2000;
/* A train folder's name: "footplate-PID-SERIAL-TICKS" (plugin_host.cpp). */
constexpr wchar_t FOLDER_PREFIX[] = L"footplate-";
/* A process number has at most ten digits (32 bits). */
constexpr size_t PID_DIGITS = 10;

/* Unloads every marked library, then removes the marked paths. */
void UnloadAndRemove()
{
    for (void* volatile& library : libraries) {
        void* module = library;
        library = nullptr;
        if (module != nullptr)
            FreeLibrary(static_cast<HMODULE>(module));
    }
    RemoveMarked();
}

DWORD WINAPI Unloader(void*)
{
    UnloadAndRemove();
    return 0;
}

BOOL WINAPI ConsoleEvent(DWORD event)
{
    SayWhy(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? "stopped by Ctrl+C" : "stopped: its console closed");
    if (mainThread != nullptr)
        SuspendThread(mainThread);
    HANDLE unloader = CreateThread(nullptr, 0, Unloader, nullptr, 0, nullptr);
    if (unloader == nullptr || WaitForSingleObject(unloader, UNLOAD_WAIT_MS) != WAIT_OBJECT_0)
        RemoveMarked();   /* what the libraries do not hold, at least */
    return FALSE;         /* the default handler then ends the process */
}

/* Ends the process with the exception's code itself: handing the fault on would start whatever debugger
   the system names (Wine's winedbg), whose exit status is its own, 0 included. */
LONG WINAPI Crashed(EXCEPTION_POINTERS* info)
{
    SayWhy("crashed (in the plug-in, or in the program itself)");
    UnloadAndRemove();
    const DWORD code = info != nullptr && info->ExceptionRecord != nullptr ? info->ExceptionRecord->ExceptionCode
                                                                         : EXCEPTION_NONCONTINUABLE_EXCEPTION;
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

void Aborted(int)
{
    SayWhy("aborted");
    UnloadAndRemove();
}

/* Whether the process of this number has ended (or never was). */
bool ProcessEnded(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER;   /* no such process; else not ours to judge */
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

/* Removes the train folders in the temporary folder whose processes no longer run. */
void RemoveFoldersOfEndedRuns()
{
    std::error_code ec;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    if (ec)
        return;
    for (auto it = std::filesystem::directory_iterator(temporary, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::wstring name = it->path().filename().native();
        std::error_code kind;
        if (name.rfind(FOLDER_PREFIX, 0) != 0 || !it->is_directory(kind))
            continue;
        /* Exactly three numbers, the first a process number: no other program's folder, and none of the tests' own. */
        std::vector<std::wstring> numbers(1);
        for (size_t i = std::size(FOLDER_PREFIX) - 1; i < name.size(); ++i)
            if (name[i] == L'-')
                numbers.emplace_back();
            else
                numbers.back() += name[i];
        bool shaped = numbers.size() == 3 && numbers[0].size() <= PID_DIGITS;
        for (const std::wstring& number : numbers)
            shaped = shaped && !number.empty() && number.find_first_not_of(L"0123456789") == std::wstring::npos;
        if (!shaped)
            continue;
        const unsigned long long pid = std::stoull(numbers[0]);
        if (pid > MAXDWORD || pid == GetCurrentProcessId() || !ProcessEnded(static_cast<DWORD>(pid)))
            continue;
        std::error_code removed;
        std::filesystem::remove_all(it->path(), removed);
    }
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
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    RemoveFoldersOfEndedRuns();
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

int MarkLoadedLibrary(void* module)
{
    for (int i = 0; i < LIBRARY_SLOTS; ++i)
        if (libraries[i] == nullptr) {
            libraries[i] = module;
            return i;
        }
    return NO_MARK;
}

void UnmarkLoadedLibrary(int mark)
{
    if (mark >= 0 && mark < LIBRARY_SLOTS)
        libraries[mark] = nullptr;
}

} // namespace footplate
