/*
** Windows implementation of the platform services. The wide-character calls
** are used so that a train folder whose name the ANSI code page cannot hold
** still has its configuration found.
*/
#include "platform.h"

#include <windows.h>

static long readCalls = 0;   /* read requests made, for the reader's tests */

int PlatformModulePath(PathChar* buf, int room)
{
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
