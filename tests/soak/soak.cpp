/*
** The soak run: 24 simulated hours at 60 frames a second of an electric unit
** in service, through the host. The run repeats a four-minute cycle: stand at
** a station with the doors open, depart, run at 100 km/h over AWS magnets
** (clear and warning), TPWS loops and a train stop that all pass without a
** trip, a pick-up gap and a rain beacon with the wipers on, and brake to a
** stand at the next station. The driver answers every AWS horn and every
** vigilance lamp a second after it comes, and the clock of the day passes
** midnight an hour in. The train is the electric unit of examples/emu.
**
** The heap is measured with mallinfo2, which counts the blocks that malloc's
** per-thread cache holds as in use; the test runs with that cache off
** (GLIBC_TUNABLES=glibc.malloc.tcache_count=0) so that only the blocks in
** use are counted.
**
** Every frame the output must lie in its ranges and stay off the emergency
** brake, every sound command written must be -10000, 0 or 1, and the
** vigilance lamp must come within one cycle of the driver's last action while
** the train is moving; every AWS warning must sound the horn. At the end the heap
** in use must equal what it was after the first simulated minute.
**
** Usage: footplate_soak PLUGIN CONFIG [HOURS]
*/
#include "common/files.h"
#include "plugin_host.h"

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

using footplate::PluginHost;

namespace {

const int32_t N = 7;                    /* brake notches of the unit */
const int32_t P = 5;                    /* power notches */
const int64_t FRAMES_PER_SECOND = 60;
const int32_t DAY_MS = 86400000;        /* the clock of the day wraps here */
const int32_t START_MS = 82680000;      /* 22:58: midnight comes in the middle of a vigilance cycle */
const int64_t CYCLE_MS = 240000;        /* one station to the next */
const int32_t REACTION_MS = 1000;       /* the driver's answer to a horn or a lamp */

/* The elements, sounds and keys of examples/emu/ATS.cfg that the driver watches and uses. */
const int AWS_HORN = 10;
const int VIGILANCE_LAMP = 15;
const int32_t AWS_KEY = 0;
const int32_t VIGILANCE_KEY = 2;
const int32_t WIPER_ON_KEY = 5;
const int32_t WIPER_OFF_KEY = 6;
const int32_t VIGILANCE_CYCLE_MS = 60000;

/* Timetable of one cycle, in ms from its start. */
const int64_t DOORS_OPEN = 2000, DOORS_CLOSE = 25000, DEPART = 30000, BRAKE = 200000, HOLD = 228000;
const double CRUISE_KMH = 100.0;
const double ACCELERATION_KMH_PER_S = 3.6;    /* 1 m/s^2 */

struct Beacon {
    int64_t at;         /* ms into the cycle */
    int32_t type, signal, data;
};
const Beacon beacons[] = {
    {70000, 44000, 4, 0},       /* AWS magnet at a clear signal: the bell */
    {90000, 44000, 2, 0},       /* at a caution: a warning */
    {91000, 44002, 0, 120},     /* overspeed sensor at danger, set above the speed */
    {110000, 44003, 2, 0},      /* train stop at a signal off */
    {130000, 44004, 0, 110},    /* overspeed sensor before a restriction */
    {150000, 20, 0, 15},        /* a 15 m gap in the conductor rail */
    {160000, 21, 0, -1},        /* rain, its intensity by the cycle (below) */
    {185000, 44001, 0, 0},      /* AWS magnet that always warns */
    {195000, 23, 0, 1},         /* doors on the right at the next station */
};
const int AWS_WARNINGS_PER_CYCLE = 2;

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

[[noreturn]] void Fail(int64_t ms, const std::string& what)
{
    std::fprintf(stderr, "soak: error: at %lld ms of the run: %s\n", static_cast<long long>(ms), what.c_str());
    std::exit(1);
}

double SpeedAt(int64_t c)
{
    if (c < DEPART || c >= HOLD)
        return 0.0;
    if (c < BRAKE) {
        double v = (c - DEPART) / 1000.0 * ACCELERATION_KMH_PER_S;
        return v < CRUISE_KMH ? v : CRUISE_KMH;
    }
    double v = CRUISE_KMH - (c - BRAKE) / 1000.0 * ACCELERATION_KMH_PER_S;
    return v > 0.0 ? v : 0.0;
}

/* True when the cycle time c reaches mark in this frame. */
bool Reaches(int64_t before, int64_t c, int64_t mark)
{
    return before < mark && c >= mark;
}

std::string ReadFile(const char* path)
{
    std::string bytes, reason;
    if (!footplate::ReadInputFile(path, bytes, reason))
        throw std::runtime_error(std::string(path) + ": " + reason);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: footplate_soak PLUGIN CONFIG [HOURS]\n");
        return 2;
    }
    try {
        int64_t hours = argc > 3 ? std::atoll(argv[3]) : 24;
        PluginHost::SetLibrary(argv[1]);
        PluginHost host(ReadFile(argv[2]));
        host.SetVehicleSpec(N, P);
        host.Initialize(0);
        host.SetReverser(1);

        const int64_t frames = hours * 3600 * FRAMES_PER_SECOND;
        int64_t awsDue = -1, vigilanceDue = -1;     /* ms of the run at which the driver answers; -1 none */
        int64_t lastAction = -1;                    /* ms of the run when the vigilance cycle last began; -1 standing */
        long awsHorns = 0, vigilancePrompts = 0, awsWarnings = 1;   /* the start-up test sounds the horn too */
        bool hornOn = false, lampOn = false;
        size_t heapAfterMinute = 0;
        int64_t before = -1;
        double location = 0.0;

        for (int64_t f = 0; f <= frames; ++f) {
            int64_t t = f * 1000 / FRAMES_PER_SECOND;
            int64_t c = t % CYCLE_MS;
            int64_t cycle = t / CYCLE_MS;
            int64_t cb = before < 0 ? -1 : (before % CYCLE_MS <= c ? before % CYCLE_MS : -1);

            if (Reaches(cb, c, 0))
                host.SetBrake(N);
            if (Reaches(cb, c, DOORS_OPEN))
                host.DoorOpen();
            if (Reaches(cb, c, DOORS_CLOSE))
                host.DoorClose();
            if (Reaches(cb, c, DEPART)) {
                host.SetBrake(0);
                host.SetPower(4);
                host.HornBlow(0);
            }
            if (Reaches(cb, c, 60000))
                host.SetPower(2);
            if (Reaches(cb, c, 160500))
                host.KeyPress(WIPER_ON_KEY);
            if (Reaches(cb, c, 190000))
                host.HornBlow(1);
            if (Reaches(cb, c, BRAKE)) {
                host.SetPower(0);
                host.SetBrake(4);
            }
            if (Reaches(cb, c, 230000))
                host.KeyPress(WIPER_OFF_KEY);
            for (const Beacon& b : beacons) {
                if (!Reaches(cb, c, b.at))
                    continue;
                int32_t data = b.type == 21 ? static_cast<int32_t>(cycle % 5) * 25 : b.data;
                host.SetBeaconData(b.type, b.signal, data);
                if (b.type == 44001 || (b.type == 44000 && b.signal < 4))
                    ++awsWarnings;
            }
            if (awsDue >= 0 && t >= awsDue) {
                host.KeyPress(AWS_KEY);
                awsDue = -1;
            }
            if (vigilanceDue >= 0 && t >= vigilanceDue) {
                host.KeyPress(VIGILANCE_KEY);
                vigilanceDue = -1;
            }

            double speed = SpeedAt(c);
            if (speed == 0.0)
                lastAction = -1;                /* out of service: the cycle starts afresh on departure */
            else if (lastAction < 0)
                lastAction = t;
            location += speed / 3.6 / FRAMES_PER_SECOND;
            host.state.clockMs = static_cast<int32_t>((START_MS + t) % DAY_MS);
            host.state.trainSpeed = static_cast<float>(speed);
            host.state.routeLocation = location;
            ATS_OUTPUTHANDLES out = host.Elapse();

            if (out.brake < 0 || out.brake > N + 1 || out.power < 0 || out.power > P || out.reverser < -1 ||
                out.reverser > 1)
                Fail(t, "output outside its ranges");
            if (out.brake == N + 1)
                Fail(t, "the emergency brake was applied");
            for (const footplate::HostCall& call : host.Log()) {
                /* Any handle, horn or key acknowledges the vigilance device. */
                if (speed != 0.0 && (call.entry == "SetPower" || call.entry == "SetBrake" ||
                                     call.entry == "SetReverser" || call.entry == "KeyDown" ||
                                     call.entry == "HornBlow"))
                    lastAction = t;
                for (const footplate::ArrayChange& s : call.sound)
                    if (s.after != ATS_SOUND_STOP && s.after != ATS_SOUND_PLAYLOOP && s.after != ATS_SOUND_PLAY)
                        Fail(t, call.entry + " wrote sound command " + std::to_string(s.after));
            }
            host.ClearLog();

            bool horn = host.Sound(AWS_HORN) == ATS_SOUND_PLAYLOOP;
            if (horn && !hornOn) {
                ++awsHorns;
                awsDue = t + REACTION_MS;
            }
            hornOn = horn;
            bool lamp = host.Panel(VIGILANCE_LAMP) == 1;
            if (lamp && !lampOn) {
                ++vigilancePrompts;
                vigilanceDue = t + REACTION_MS;
            }
            lampOn = lamp;
            if (lastAction >= 0 && !lamp && vigilanceDue < 0 && t - lastAction > VIGILANCE_CYCLE_MS + 100)
                Fail(t, "no vigilance lamp a cycle after the driver's last action");

            if (t == 60000)
                heapAfterMinute = HeapInUse();
            before = t;
        }
        size_t heapAtEnd = HeapInUse();
        std::printf("soak: %lld frames over %lld h, clock at the end %d ms; %ld AWS horns for %ld warnings, "
                    "%ld vigilance prompts; heap %zu bytes after the first minute, %zu at the end\n",
                    static_cast<long long>(frames), static_cast<long long>(hours), host.state.clockMs, awsHorns,
                    awsWarnings, vigilancePrompts, heapAfterMinute, heapAtEnd);
        if (awsHorns != awsWarnings)
            Fail(frames * 1000 / FRAMES_PER_SECOND, "an AWS warning without its horn");
        if (heapAtEnd != heapAfterMinute)
            Fail(frames * 1000 / FRAMES_PER_SECOND, "the heap in use grew");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
