/*
** POSIX implementation of the platform services (the native Linux build).
*/
#include "platform.h"
#include "probe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

/* The library's own path as it stood when the library was loaded, made
   absolute then: dladdr reports the path as it was given to dlopen, and a
   relative one names another file, or none, once the host changes folder.
   Empty when there is no path. */
static char modulePath[PATH_MAX];
static long readCalls = 0;   /* read requests made, for the reader's tests */

/* Runs when the library is loaded, in the host's folder of that moment. */
__attribute__((constructor)) static void RememberModulePath()
{
    Dl_info info;
    /* Any address inside the library names the library itself, whatever its file is called. */
    if (dladdr(reinterpret_cast<void*>(&RememberModulePath), &info) == 0 || info.dli_fname == nullptr)
        return;
    const char* name = info.dli_fname;
    size_t len = std::strlen(name);
    if (name[0] != '/' && getcwd(modulePath, sizeof modulePath) != nullptr) {
        size_t folder = std::strlen(modulePath);
        if (folder + 1 + len < sizeof modulePath) {
            modulePath[folder] = '/';
            std::memcpy(modulePath + folder + 1, name, len + 1);
            return;
        }
    }
    /* A folder too long to join keeps the path as given, as dladdr reports it. */
    if (len >= sizeof modulePath)
        len = 0;
    std::memcpy(modulePath, name, len);
    modulePath[len] = '\0';
}

int PlatformModulePath(PathChar* buf, int room)
{
    size_t len = std::strlen(modulePath);
    if (room <= 0 || len == 0)
        return 0;
    if (len >= static_cast<size_t>(room)) {
        buf[0] = '\0';
        return room;
    }
    std::memcpy(buf, modulePath, len + 1);
    return static_cast<int>(len);
}

PlatformFile PlatformOpenRead(const PathChar* path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    return fd < 0 ? PLATFORM_NO_FILE : static_cast<PlatformFile>(fd);
}

int PlatformRead(PlatformFile f, unsigned char* buf, int room)
{
    ssize_t n;
    do {
        ++readCalls;
        n = read(static_cast<int>(f), buf, static_cast<size_t>(room));
    } while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<int>(n) : 0;
}

long PlatformReadCalls()
{
    return readCalls;
}

void PlatformClose(PlatformFile f)
{
    close(static_cast<int>(f));
}

#ifdef FOOTPLATE_PROBE
bool ProbeSetModulePath(const PathChar* path)
{
    size_t len = std::strlen(path);
    if (len >= sizeof modulePath)
        return false;
    std::memcpy(modulePath, path, len + 1);
    return true;
}
#endif
