/*
** POSIX implementation of the platform services (the native Linux build).
*/
#include "platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

int PlatformModulePath(PathChar* buf, int room)
{
    Dl_info info;
    /* Any address inside the library names the library itself, whatever its file is called. */
    if (room <= 0 || dladdr(reinterpret_cast<void*>(&PlatformModulePath), &info) == 0 || info.dli_fname == nullptr)
        return 0;
    size_t len = std::strlen(info.dli_fname);
    if (len >= static_cast<size_t>(room)) {
        buf[0] = '\0';
        return room;
    }
    std::memcpy(buf, info.dli_fname, len + 1);
    return static_cast<int>(len);
}

PlatformFile PlatformOpenRead(const PathChar* path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    return fd < 0 ? PLATFORM_NO_FILE : static_cast<PlatformFile>(fd);
}

int PlatformReadByte(PlatformFile f, unsigned char* byte)
{
    ssize_t n;
    do {
        n = read(static_cast<int>(f), byte, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? 1 : 0;
}

void PlatformClose(PlatformFile f)
{
    close(static_cast<int>(f));
}
