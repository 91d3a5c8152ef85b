/*
** Windows implementation of the platform services. The wide-character calls
** are used so that a train folder whose name the ANSI code page cannot hold
** still has its configuration found.
*/
#include "platform.h"
#include "probe.h"

#include <windows.h>

static long readCalls = 0;   /* read requests made, for the reader's tests */

#ifdef FOOTPLATE_PROBE
#include <cwchar>

/* The longest path Windows can name, in characters. */
static const size_t PROBE_PATH_ROOM = 32768;
/* The path the tool's copy was told, reported in place of its own module's; empty: none told. */
static wchar_t probeModulePath[PROBE_PATH_ROOM];
#endif

int PlatformModulePath(PathChar* buf, int room)
{
#ifdef FOOTPLATE_PROBE
    if (probeModulePath[0] != L'\0') {
        int len = static_cast<int>(wcslen(probeModulePath));
        if (room <= 0)
            return 0;
        if (len >= room) {
            buf[0] = L'\0';
            return room;
        }
        wmemcpy(buf, probeModulePath, static_cast<size_t>(len) + 1);
        return len;
    }
#endif
    HMODULE self = nullptr;
    /* The module that holds this function: the library itself, whatever its file is called. */
    if (room <= 0 ||
        !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&PlatformModulePath), &self))
        return 0;
    DWORD len = GetModuleFileNameW(self, buf, static_cast<DWORD>(room));
    /* A path that does not fit comes back truncated with the full room as its length. */
    return len >= static_cast<DWORD>(room) ? room : static_cast<int>(len);
}

PlatformFile PlatformOpenRead(const PathChar* path)
{
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? PLATFORM_NO_FILE : reinterpret_cast<PlatformFile>(h);
}

int PlatformRead(PlatformFile f, unsigned char* buf, int room)
{
    DWORD got = 0;
    ++readCalls;
    if (!ReadFile(reinterpret_cast<HANDLE>(f), buf, static_cast<DWORD>(room), &got, nullptr))
        return 0;
    return static_cast<int>(got);
}

long PlatformReadCalls()
{
    return readCalls;
}

void PlatformClose(PlatformFile f)
{
    CloseHandle(reinterpret_cast<HANDLE>(f));
}

#ifdef FOOTPLATE_PROBE
bool ProbeSetModulePath(const PathChar* path)
{
    size_t len = wcslen(path);
    if (len >= PROBE_PATH_ROOM)
        return false;
    wmemcpy(probeModulePath, path, len + 1);
    return true;
}
#endif
