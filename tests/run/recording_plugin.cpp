/*
** A plug-in for testing the host's side of a run: it appends every call it
** receives, with its arguments, to the file named by FOOTPLATE_RECORD, and
** answers as the simplest train would: Elapse returns the driver's handles,
** a beacon plays sound 0 once at the next frame, and panel element 0 counts
** the key presses. Built without SetBeaconData (FOOTPLATE_LACK_BEACON) it is
** a plug-in that lacks an entry point; with RECORDED_VERSION, one that reports
** another interface generation; with FOOTPLATE_BAD_SOUND, one that writes the
** sound value 3, which openBVE refuses, to sound 7 in its third frame; with
** FOOTPLATE_CRASH, one that writes down the path it was loaded from and faults
** in its third frame (an access violation).
*/
#include "atsplugin.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(FOOTPLATE_CRASH)
#  if defined(_WIN32)
#    include <windows.h>
#  else
#    include <dlfcn.h>
#  endif
#endif

/* The interface it reports; a build may name another, as a plug-in of another generation would. */
#if !defined(RECORDED_VERSION)
#  define RECORDED_VERSION ATS_VERSION
#endif

namespace {

ATS_OUTPUTHANDLES handles{};
bool beaconPending = false;
int keyPresses = 0;
int frames = 0;

void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Record(const char* format, ...)
{
    const char* path = std::getenv("FOOTPLATE_RECORD");
    if (path == nullptr)
        return;
    FILE* f = std::fopen(path, "a");
    if (f == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fputc('\n', f);
    std::fclose(f);
}

#if defined(FOOTPLATE_CRASH)
/* The path this library was loaded from: its train folder, which the crash must not leave behind. */
void RecordOwnPath()
{
#  if defined(_WIN32)
    HMODULE self = nullptr;
    char path[MAX_PATH] = {};
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&RecordOwnPath), &self) &&
        GetModuleFileNameA(self, path, MAX_PATH) > 0)
        Record("Library %s", path);
#  else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&RecordOwnPath), &info) != 0 && info.dli_fname != nullptr)
        Record("Library %s", info.dli_fname);
#  endif
}
#endif

} // namespace

extern "C" {
#if defined(FOOTPLATE_CRASH)
ATSEXPORT void ATSCALL Load() { Record("Load"); RecordOwnPath(); }
#else
ATSEXPORT void ATSCALL Load() { Record("Load"); }
#endif
ATSEXPORT void ATSCALL Dispose() { Record("Dispose"); }
ATSEXPORT int32_t ATSCALL GetPluginVersion() { return RECORDED_VERSION; }
ATSEXPORT void ATSCALL SetVehicleSpec(ATS_VEHICLESPEC s) { Record("SetVehicleSpec %d %d", s.brakeNotchCount, s.powerNotchCount); }
ATSEXPORT void ATSCALL Initialize(int32_t mode) { Record("Initialize %d", mode); }
ATSEXPORT ATS_OUTPUTHANDLES ATSCALL Elapse(ATS_VEHICLESTATE s, int32_t* panel, int32_t* sound)
{
    Record("Elapse %d %.3f %.3f", s.clockMs, s.routeLocation, static_cast<double>(s.trainSpeed));
    if (beaconPending)
        sound[0] = ATS_SOUND_PLAY;
    beaconPending = false;
    panel[0] = keyPresses;
#if defined(FOOTPLATE_BAD_SOUND)
    if (++frames == 3)
        sound[7] = 3;
#elif defined(FOOTPLATE_CRASH) && defined(_WIN32)
    /* The access violation itself: a 32-bit process under Wine may have its first pages mapped (for DOS
       programs), so a store there does not always fault. */
    if (++frames == 3)
        RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
#elif defined(FOOTPLATE_CRASH)
    /* An address in the first page, which Linux never maps: a real fault, and not the null
       pointer a sanitizer would report first. Volatile, so the compiler keeps the store. */
    volatile uintptr_t nowhere = 16;
    if (++frames == 3)
        *reinterpret_cast<volatile int32_t*>(nowhere) = 1;
#else
    ++frames;
#endif
    return handles;
}
ATSEXPORT void ATSCALL SetPower(int32_t n) { Record("SetPower %d", n); handles.power = n; }
ATSEXPORT void ATSCALL SetBrake(int32_t n) { Record("SetBrake %d", n); handles.brake = n; }
ATSEXPORT void ATSCALL SetReverser(int32_t r) { Record("SetReverser %d", r); handles.reverser = r; }
ATSEXPORT void ATSCALL KeyDown(int32_t k) { Record("KeyDown %d", k); ++keyPresses; }
ATSEXPORT void ATSCALL KeyUp(int32_t k) { Record("KeyUp %d", k); }
ATSEXPORT void ATSCALL HornBlow(int32_t h) { Record("HornBlow %d", h); }
ATSEXPORT void ATSCALL DoorOpen() { Record("DoorOpen"); }
ATSEXPORT void ATSCALL DoorClose() { Record("DoorClose"); }
ATSEXPORT void ATSCALL SetSignal(int32_t s) { Record("SetSignal %d", s); }
#if !defined(FOOTPLATE_LACK_BEACON)
ATSEXPORT void ATSCALL SetBeaconData(ATS_BEACONDATA b)
{
    Record("SetBeaconData %d %d %d", b.beaconType, b.beaconSignal, b.beaconData);
    beaconPending = true;
}
#endif
}
