/*
** Decoding an entry-point input into a script of host calls.
**
** Arguments are drawn mostly from the small numbers that keys, notches,
** horns and signals take, with 16-bit values, the edges of the 32-bit range
** and raw words mixed in; a frame moves the clock by a usual frame, a longer
** pause, or a jump (backwards, to the edge of the 32-bit range, to just
** before midnight), and may set the speed and location to anything a float
** or a double holds. Only exact binary arithmetic and IEEE operations are
** used, so every build decodes the same script.
*/
#include "entry_script.h"

#include <cmath>
#include <limits>

namespace footplate {

namespace {

/* The clock at the start of every run: 10:00. */
const int32_t START_CLOCK_MS = 36000000;
/* A usual frame at 60 frames a second. */
const int32_t FRAME_MS = 16;
/* Midnight as the host's clock of the day gives it. */
const int32_t DAY_MS = 86400000;

const int32_t EDGE_VALUES[16] = {
    std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 1, -10000, -2, -1, 0, 1, 2,
    255, 256, 65535, 65536, 44000, std::numeric_limits<int32_t>::max() - 1,
    std::numeric_limits<int32_t>::max(), DAY_MS,
};

const int32_t NOTCH_EDGES[8] = {0, 1, -1, 65535, 65536, std::numeric_limits<int32_t>::max(),
                                std::numeric_limits<int32_t>::min(), 1000};

const int32_t BEACON_TYPES[15] = {20, 21, 22, 23, 44000, 44001, 44002, 44003, 44004,
                                  44000, 44003, 0, -1, 43999, 44005};

const float SPEED_EDGES[12] = {
    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(), 0.0f, -0.0f, 1e30f, -1e30f,
    std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(), 0.25f, -5.0f, 2147483648.0f,
};

const double LOCATION_EDGES[8] = {
    std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(), -1e12, 1e300, -0.0, 0.0, 1e9,
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return pos_ < size_; }
    /* The next byte; 0 once the input is spent. */
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t Word(int bytes)
    {
        uint32_t w = 0;
        for (int i = 0; i < bytes; ++i)
            w = (w << 8) | Byte();
        return w;
    }
    int32_t Int()
    {
        uint8_t tag = Byte();
        if (tag < 0xC0)
            return tag % 24 - 2;
        if (tag < 0xE0)
            return static_cast<int16_t>(Word(2));
        if (tag < 0xF0)
            return EDGE_VALUES[tag & 15];
        return static_cast<int32_t>(Word(4));
    }
    int32_t Notches()
    {
        uint8_t tag = Byte();
        return tag < 200 ? tag % 10 : NOTCH_EDGES[tag % 8];
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

int32_t WrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

/* The next frame's state from the last one. */
ATS_VEHICLESTATE NextState(Reader& in, ATS_VEHICLESTATE s)
{
    uint8_t how = in.Byte();
    int32_t step = FRAME_MS;
    switch (how & 3) {
    case 2:
        step = in.Byte() * 10;
        break;
    case 3: {
        uint8_t jump = in.Byte();
        switch (jump % 4) {
        case 0: s.clockMs = in.Int(); break;
        case 1: s.clockMs = WrappingAdd(s.clockMs, -100 * (jump / 4)); break;
        case 2: s.clockMs = std::numeric_limits<int32_t>::max() - 10 * (jump / 4); break;
        default: s.clockMs = DAY_MS - 10 * (jump / 4); break;
        }
        step = 0;
        break;
    }
    default:
        break;
    }
    s.clockMs = WrappingAdd(s.clockMs, step);

    switch ((how >> 2) & 7) {
    case 4: s.trainSpeed = static_cast<int8_t>(in.Byte()) * 0.5f; break;
    case 5: s.trainSpeed = static_cast<float>(in.Byte()); break;
    case 6: s.trainSpeed = SPEED_EDGES[in.Byte() % 12]; break;
    case 7: s.trainSpeed = 0.0f; break;
    default: break;
    }

    switch (how >> 5) {
    case 6:
        s.routeLocation = LOCATION_EDGES[in.Byte() % 8];
        break;
    case 7:
        s.routeLocation = static_cast<double>(in.Int());
        break;
    default: {
        double moved = s.routeLocation + static_cast<double>(s.trainSpeed) / 3.6 * step / 1000.0;
        if (std::isfinite(moved))
            s.routeLocation = moved;
        break;
    }
    }
    return s;
}

} // namespace

EntryScript DecodeEntryScript(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    EntryScript script;
    script.config = in.Byte() % static_cast<int>(EntryConfigs().size());
    int32_t brakeNotches = in.Notches();
    int32_t powerNotches = in.Notches();
    int32_t mode = in.Byte() % 4 - 1;    /* -1, 0, 1, 2: released, full service, emergency, released */

    ATS_VEHICLESTATE state{};
    state.clockMs = START_CLOCK_MS;
    script.calls.push_back({ScriptOp::SetVehicleSpec, brakeNotches, powerNotches});
    script.calls.push_back({ScriptOp::Initialize, mode});
    ScriptCall first{ScriptOp::Elapse};
    first.state = state;
    script.calls.push_back(first);

    while (in.More() && script.calls.size() < SCRIPT_CALLS_MAX) {
        uint8_t pick = in.Byte();
        /* Frames are the most common call, as in a simulator. */
        auto op = pick < 96 ? ScriptOp::Elapse
                            : static_cast<ScriptOp>((pick - 96) % static_cast<int>(ScriptOp::Count));
        ScriptCall call{op};
        switch (op) {
        case ScriptOp::Elapse:
        case ScriptOp::ElapseOther:
            state = NextState(in, state);
            call.state = state;
            break;
        case ScriptOp::SetVehicleSpec:
            call.a = in.Notches();
            call.b = in.Notches();
            break;
        case ScriptOp::SetBeaconData: {
            uint8_t type = in.Byte() % 16;
            call.a = type < 15 ? BEACON_TYPES[type] : in.Int();
            call.b = in.Int();
            call.c = in.Int();
            break;
        }
        case ScriptOp::DoorOpen:
        case ScriptOp::DoorClose:
            break;
        default:
            call.a = in.Int();
            break;
        }
        script.calls.push_back(call);
    }
    return script;
}

const char* ScriptOpName(ScriptOp op)
{
    static const char* const names[] = {
        "SetVehicleSpec", "Initialize", "Elapse", "ElapseOther", "SetPower", "SetBrake", "SetReverser",
        "KeyDown", "KeyUp", "HornBlow", "DoorOpen", "DoorClose", "SetSignal", "SetBeaconData",
    };
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<size_t>(ScriptOp::Count), "a name per call");
    return names[static_cast<int>(op)];
}

} // namespace footplate
