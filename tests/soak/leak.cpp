/*
** The leak cycle: Load, SetVehicleSpec, Initialize, a few frames over a gap
** and through rain, Dispose, ten thousand times on one loaded library, as a
** simulator does when a train is loaded again and again. The heap in use
** after the last cycle must equal that after the tenth, and under the leak
** checker (the sanitized build) nothing may be left unreachable.
**
** Usage: footplate_leak PLUGIN CONFIG [CYCLES]
*/
#include "common/files.h"
#include "plugin_host.h"

#if defined(__SANITIZE_ADDRESS__)
#  include <sanitizer/lsan_interface.h>
/* The sanitizer's count of the bytes allocated and not freed (GCC ships no header for it). */
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#  include <malloc.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

using footplate::PluginHost;

namespace {

/* Cycles before the heap is first measured: the host's own buffers have grown by then. */
const long WARM_UP_CYCLES = 10;

size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

std::string ReadFile(const char* path)
{
    std::string bytes, reason;
    if (!footplate::ReadInputFile(path, bytes, reason))
        throw std::runtime_error(std::string(path) + ": " + reason);
    return bytes;
}

void Cycle(PluginHost& host, long i)
{
    host.Load();
    /* Other notch counts now and then, so the counters are made in other sizes. */
    host.SetVehicleSpec(i % 3 == 0 ? 4 : 8, i % 2 == 0 ? 3 : 5);
    host.Initialize(static_cast<int32_t>(i % 3));
    host.state.trainSpeed = 60.0f;
    host.SetReverser(1);
    host.SetPower(2);
    host.Elapse();
    host.SetBeaconData(20, 0, 30);      /* a gap: its events are made on the heap */
    host.SetBeaconData(21, 0, 80);
    for (int f = 0; f < 4; ++f) {
        host.state.clockMs += 100;
        host.state.routeLocation += 2.0;
        host.Elapse();
    }
    host.Dispose();
    host.ClearLog();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: footplate_leak PLUGIN CONFIG [CYCLES]\n");
        return 2;
    }
    try {
        long cycles = argc > 3 ? std::atol(argv[3]) : 10000;
        PluginHost::SetLibrary(argv[1]);
        PluginHost host(ReadFile(argv[2]));
        host.Dispose();
        host.ClearLog();
        size_t warm = 0;
        for (long i = 1; i <= cycles; ++i) {
            Cycle(host, i);
            if (i == WARM_UP_CYCLES)
                warm = HeapInUse();
        }
        size_t end = HeapInUse();
        std::printf("leak: %ld cycles; heap %zu bytes after cycle %ld, %zu after the last\n", cycles, warm,
                    WARM_UP_CYCLES, end);
        if (end != warm) {
            std::fprintf(stderr, "leak: error: the heap in use grew by %lld bytes\n",
                         static_cast<long long>(end) - static_cast<long long>(warm));
            return 1;
        }
#if defined(__SANITIZE_ADDRESS__)
        if (__lsan_do_recoverable_leak_check() != 0) {
            std::fprintf(stderr, "leak: error: the leak checker found unreachable blocks\n");
            return 1;
        }
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leak: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
