/*
** footplate_replay: feeds every input of an entry-point corpus through the
** host, as the fuzz target decodes it, into a plug-in library, and prints one
** line per input: its file name, the number of calls, and a digest of every
** call's outputs (the handles a frame returns, and every panel element and
** sound command each call changes, in both pairs of arrays). The same source
** builds natively and for Windows, so the digests of the three builds can be
** compared line for line.
**
** Usage: footplate_replay ATS.dll CORPUS-DIRECTORY
*/
#include "entry_script.h"
#include "plugin_host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace footplate;

namespace {

/* FNV-1a, 64 bits, over 32-bit words taken byte by byte from the low end. */
class Digest {
public:
    void Add(int32_t v)
    {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) {
            hash_ ^= (u >> (8 * i)) & 0xFF;
            hash_ *= 0x100000001b3ULL;
        }
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ULL;
};

using Array = std::array<int32_t, ATS_ARRAY_SIZE>;

/* Adds every element that differs from the copy, and brings the copy up to date. */
void AddChanges(Digest& d, const int32_t* now, Array& seen)
{
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i) {
        if (now[i] != seen[i]) {
            d.Add(i);
            d.Add(now[i]);
            seen[i] = now[i];
        }
    }
    d.Add(-1);
}

uint64_t Replay(const EntryScript& script, size_t& calls)
{
    PluginHost host(EntryConfigs()[script.config].text);
    Array otherPanel{}, otherSound{};
    otherSound.fill(ATS_SOUND_STOP);
    Array seen[4];
    std::copy_n(host.PanelArray(), ATS_ARRAY_SIZE, seen[0].begin());
    std::copy_n(host.SoundArray(), ATS_ARRAY_SIZE, seen[1].begin());
    seen[2] = otherPanel;
    seen[3] = otherSound;

    Digest d;
    for (const ScriptCall& call : script.calls) {
        d.Add(static_cast<int32_t>(call.op));
        switch (call.op) {
        case ScriptOp::SetVehicleSpec: host.SetVehicleSpec(call.a, call.b); break;
        case ScriptOp::Initialize: host.Initialize(call.a); break;
        case ScriptOp::Elapse:
        case ScriptOp::ElapseOther: {
            host.state = call.state;
            ATS_OUTPUTHANDLES out = call.op == ScriptOp::Elapse
                ? host.Elapse()
                : host.ElapseWith(otherPanel.data(), otherSound.data());
            d.Add(out.brake);
            d.Add(out.power);
            d.Add(out.reverser);
            d.Add(out.constantSpeed);
            break;
        }
        case ScriptOp::SetPower: host.SetPower(call.a); break;
        case ScriptOp::SetBrake: host.SetBrake(call.a); break;
        case ScriptOp::SetReverser: host.SetReverser(call.a); break;
        case ScriptOp::KeyDown: host.KeyDown(call.a); break;
        case ScriptOp::KeyUp: host.KeyUp(call.a); break;
        case ScriptOp::HornBlow: host.HornBlow(call.a); break;
        case ScriptOp::DoorOpen: host.DoorOpen(); break;
        case ScriptOp::DoorClose: host.DoorClose(); break;
        case ScriptOp::SetSignal: host.SetSignal(call.a); break;
        case ScriptOp::SetBeaconData: host.SetBeaconData(call.a, call.b, call.c); break;
        case ScriptOp::Count: break;
        }
        AddChanges(d, host.PanelArray(), seen[0]);
        AddChanges(d, host.SoundArray(), seen[1]);
        AddChanges(d, otherPanel.data(), seen[2]);
        AddChanges(d, otherSound.data(), seen[3]);
        /* The host has played each play-once command, as the host does for its own arrays. */
        if (call.op == ScriptOp::ElapseOther)
            for (int32_t& s : otherSound)
                if (s == ATS_SOUND_PLAY)
                    s = SOUND_CONTINUE;
        seen[3] = otherSound;
        std::copy_n(host.SoundArray(), ATS_ARRAY_SIZE, seen[1].begin());
        host.ClearLog();
    }
    calls = script.calls.size();
    return d.Value();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: footplate_replay ATS.dll CORPUS-DIRECTORY\n");
        return 2;
    }
    try {
        PluginHost::SetLibrary(argv[1]);
        std::vector<fs::path> inputs;
        for (const auto& entry : fs::directory_iterator(argv[2]))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
        if (inputs.empty()) {
            std::fprintf(stderr, "%s: error: no inputs\n", argv[2]);
            return 1;
        }
        for (const fs::path& input : inputs) {
            std::ifstream in(input, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EntryScript script = DecodeEntryScript(bytes.data(), bytes.size());
            size_t calls = 0;
            uint64_t digest = Replay(script, calls);
            std::printf("%s %llu %016llx\n", input.filename().string().c_str(), static_cast<unsigned long long>(calls),
                        static_cast<unsigned long long>(digest));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "footplate_replay: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
