/*
** Fuzz target: the configuration reader. The input is the whole ATS.cfg; the
** train is then initialised twice and driven through a fixed run that makes
** every kind of call: handle moves, every key the file names and the usual
** ones, both horns, doors, every beacon type, and frames at a standstill, at
** speed and backwards. The harness checks the invariants after every call.
*/
#include "entry_script.h"
#include "harness.h"
#include "platform_memory.h"

#include "../src/confload.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using footplate::ScriptCall;
using footplate::ScriptOp;

/* The ms a frame advances; a few frames per event so that timers run. */
const int32_t FRAME_MS = 250;

class Run {
public:
    explicit Run(footplate::InProcessHost& host) : host_(host) { state_.clockMs = 43200000; }

    void Call(ScriptOp op, int32_t a = 0, int32_t b = 0, int32_t c = 0)
    {
        ScriptCall call{op, a, b, c};
        host_.Run(call);
    }
    void Frames(int count, float speed)
    {
        state_.trainSpeed = speed;
        for (int i = 0; i < count; ++i) {
            state_.clockMs += FRAME_MS;
            state_.routeLocation += speed / 3.6 * FRAME_MS / 1000.0;
            ScriptCall call{ScriptOp::Elapse};
            call.state = state_;
            host_.Run(call);
        }
    }
    /* Presses every key that a ".key=" option of the file names, and a few more. */
    void Keys(float speed)
    {
        std::vector<int32_t> keys = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        for (int k = 0; k < OPTION_COUNT; ++k)
            if (std::strstr(commands[k].text, ".key") != nullptr)
                keys.push_back(Opt(static_cast<OptionKey>(k)));
        for (int32_t key : keys) {
            Call(ScriptOp::KeyDown, key);
            Frames(2, speed);
            Call(ScriptOp::KeyUp, key);
            Frames(1, speed);
        }
    }
    void Beacons(float speed)
    {
        static const int32_t types[] = {20, 21, 22, 23, 44000, 44001, 44002, 44003, 44004};
        static const int32_t data[] = {0, 30, -1, 0x141, 200};
        for (int32_t type : types)
            for (int32_t signal : {0, 4})
                for (int32_t d : data) {
                    Call(ScriptOp::SetBeaconData, type, signal, d);
                    Frames(1, speed);
                }
    }

private:
    footplate::InProcessHost& host_;
    ATS_VEHICLESTATE state_{};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetMemoryConfig(data, size);
    footplate::InProcessHost host;
    Run run(host);
    run.Call(ScriptOp::SetVehicleSpec, 7, 5);
    run.Call(ScriptOp::Initialize, 2);
    run.Frames(2, 0.0f);
    for (int pass = 0; pass < 2; ++pass) {
        run.Call(ScriptOp::SetReverser, 1);
        run.Call(ScriptOp::SetBrake, 0);
        run.Call(ScriptOp::SetPower, 3);
        run.Frames(8, 0.0f);
        run.Keys(0.0f);
        run.Beacons(60.0f);
        run.Keys(60.0f);
        run.Call(ScriptOp::HornBlow, 0);
        run.Call(ScriptOp::HornBlow, 1);
        run.Frames(40, 130.0f);
        run.Call(ScriptOp::SetPower, 0);
        run.Call(ScriptOp::SetBrake, 8);
        run.Frames(8, -3.0f);
        run.Frames(8, 0.0f);
        run.Call(ScriptOp::DoorOpen);
        run.Frames(4, 0.0f);
        run.Call(ScriptOp::DoorClose);
        run.Call(ScriptOp::SetReverser, 0);
        run.Call(ScriptOp::SetReverser, -1);
        run.Frames(4, 0.0f);
        run.Call(ScriptOp::Initialize, pass);
        run.Frames(2, 0.0f);
    }
    return 0;
}
