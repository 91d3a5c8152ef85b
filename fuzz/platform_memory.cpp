/*
** Memory implementation of the platform services, for the fuzz build only.
*/
#include "platform_memory.h"

#include "../src/platform.h"

#include <algorithm>
#include <cstring>

namespace {

/* The library's path as the fuzz build reports it; its configuration is "/fuzz/ATS.cfg". */
const char MODULE_PATH[] = "/fuzz/ATS.dll";
const char CONFIG_PATH[] = "/fuzz/ATS.cfg";

const uint8_t* configBytes = nullptr;   /* the configuration, or null for none */
size_t configSize = 0;
size_t readPos = 0;                     /* bytes of it delivered since the open */
bool open = false;                      /* one file at a time, as the reader uses it */
long readCalls = 0;                     /* read requests since the process began */

/* The one handle the stand-in gives out. */
const PlatformFile CONFIG_HANDLE = 3;

} // namespace

void SetMemoryConfig(const uint8_t* bytes, size_t size)
{
    configBytes = bytes;
    configSize = size;
}

int PlatformModulePath(PathChar* buf, int room)
{
    int len = static_cast<int>(sizeof(MODULE_PATH)) - 1;
    if (room <= 0)
        return 0;
    if (len >= room) {
        buf[0] = '\0';
        return room;
    }
    std::memcpy(buf, MODULE_PATH, sizeof(MODULE_PATH));
    return len;
}

PlatformFile PlatformOpenRead(const PathChar* path)
{
    if (configBytes == nullptr || open || std::strcmp(path, CONFIG_PATH) != 0)
        return PLATFORM_NO_FILE;
    open = true;
    readPos = 0;
    return CONFIG_HANDLE;
}

int PlatformRead(PlatformFile f, unsigned char* buf, int room)
{
    ++readCalls;
    if (f != CONFIG_HANDLE || !open || room <= 0 || readPos >= configSize)
        return 0;
    size_t n = std::min(configSize - readPos, static_cast<size_t>(room));
    std::memcpy(buf, configBytes + readPos, n);
    readPos += n;
    return static_cast<int>(n);
}

long PlatformReadCalls()
{
    return readCalls;
}

void PlatformClose(PlatformFile f)
{
    if (f == CONFIG_HANDLE)
        open = false;
}
