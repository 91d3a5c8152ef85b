/*
** PluginHost: stands in for the simulator. It makes a train folder (a fresh
** temporary directory holding a copy of the plug-in library and the ATS.cfg it
** is given), loads the library from there, resolves the sixteen entry points
** by name, owns the panel and sound arrays, and calls the entry points as a
** simulator does. A fresh copy in a fresh folder is a fresh library, so every
** host starts from the plug-in's values at load.
**
** Like the simulator, after each frame it turns every play-once (1) in the
** sound array into 2 (continue), so that a later write of 1 is a new play.
** Every call is logged with the panel and sound elements it changed, unless
** the log is switched off (a long scripted run keeps its memory flat that way).
** The train folder's paths are marked for removal at an abnormal exit
** (exit_cleanup.h), so a program that installs its handlers leaves no train
** folder behind when it is interrupted or the plug-in crashes.
*/
#ifndef FOOTPLATE_PLUGIN_HOST_H
#define FOOTPLATE_PLUGIN_HOST_H

#include "../src/atsplugin.h"
#include "call_list.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace footplate {

/* The sound value the simulator leaves after playing a play-once command. */
constexpr int32_t SOUND_CONTINUE = 2;

/* One element of the panel or sound array changed by a call. */
struct ArrayChange {
    int     index;
    int32_t before;
    int32_t after;
};

/* One call of an entry point and what it changed. */
struct HostCall {
    std::string              entry;      /* the entry point's name */
    std::vector<int32_t>     args;       /* its integer arguments, in order */
    std::vector<ArrayChange> panel;      /* panel elements changed */
    std::vector<ArrayChange> sound;      /* sound commands changed (before the 1 to 2 turn) */
    ATS_OUTPUTHANDLES        output{};   /* Elapse only: the handles returned */
};

struct TrainFolder {
    std::string config;                  /* bytes of ATS.cfg */
    bool        hasConfig = true;        /* false: no ATS.cfg at all */
    std::string libraryName = "ATS.dll"; /* the plug-in's file name in the folder */
    std::string configName;              /* the configuration's file name; empty: the library's name with "cfg" */
    std::string folderName;              /* UTF-8 name of the train folder inside the temporary one; empty: none */
    CallList*   calls = nullptr;         /* where every call of an entry point is written, Load to Dispose; null: nowhere */
    bool        pathMayBeTooLong = false; /* true: a test of the plug-in's own limit; else a train folder
                                             whose library path the plug-in cannot hold is refused */
};

/* The longest path of the library, in the platform's characters, at which
   the plug-in still finds its ATS.cfg: it keeps its own path in 272
   characters, the terminator included, and reads nothing from a longer one. */
constexpr size_t MODULE_PATH_LONGEST = 271;

/* A train folder that cannot be made or used; what() says why, for the user. */
struct TrainFolderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* A library that cannot be loaded, or lacks an entry point. */
struct PluginLoadError : std::runtime_error {
    std::string entry;   /* the entry point missing; empty when the library itself did not load */
    std::string reason;  /* the loader's own words, for a library that did not load */
    PluginLoadError(const std::string& what, std::string entry_, std::string reason_)
        : std::runtime_error(what), entry(std::move(entry_)), reason(std::move(reason_)) {}
};

/* Writes bytes to a file (any path the platform can name); throws when it cannot. */
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

class PluginHost {
public:
    /* The library every host copies; set once by the test program or tool. */
    static void SetLibrary(const std::filesystem::path& library);
    static const std::filesystem::path& Library();

    /* Makes the train folder, loads the library and calls Load. Throws
       TrainFolderError, or PluginLoadError, having removed the folder. */
    explicit PluginHost(const std::string& config);
    explicit PluginHost(const TrainFolder& folder);
    /* Calls Dispose, unloads the library and removes the folder. */
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    /* The entry points. Elapse passes the host's own arrays and the state below. */
    void Load();
    void Dispose();
    int32_t GetPluginVersion();
    void SetVehicleSpec(int32_t brakeNotches, int32_t powerNotches);   /* ATS and B67 notch 0, one car */
    void SetVehicleSpec(const ATS_VEHICLESPEC& vehicle);
    void Initialize(int32_t brakeMode);
    ATS_OUTPUTHANDLES Elapse();
    void SetPower(int32_t notch);
    void SetBrake(int32_t notch);
    void SetReverser(int32_t position);
    void KeyDown(int32_t key);
    void KeyUp(int32_t key);
    void KeyPress(int32_t key);          /* KeyDown then KeyUp */
    void HornBlow(int32_t horn);
    void DoorOpen();
    void DoorClose();
    void SetSignal(int32_t signal);
    void SetBeaconData(int32_t type, int32_t signal, int32_t data, float distance = 0.0f); /* distance: m to the section */

    /* Elapse without the play-once turn, so the caller can read the sounds
       as the plug-in left them; TurnPlayedSounds then makes the turn. */
    ATS_OUTPUTHANDLES ElapseUnturned();
    void TurnPlayedSounds();

    /* SetVehicleSpec then Initialize(brakeMode), then one frame. Mode 2 starts
       with the brake released (1 emergency, 0 full service). */
    void Start(int32_t brakeNotches = 8, int32_t powerNotches = 5, int32_t brakeMode = 2);

    /* The vehicle state passed with the next Elapse. */
    ATS_VEHICLESTATE state{};
    void SetSpeed(float speed) { state.trainSpeed = speed; }
    void SetTime(int32_t ms) { state.clockMs = ms; }
    void SetLocation(double m) { state.routeLocation = m; }

    /* Advances the clock by ms (and the location by speed over that time), then runs a frame. */
    ATS_OUTPUTHANDLES Step(int32_t ms);
    /* Runs frames of stepMs each until the clock has advanced by ms in all. */
    ATS_OUTPUTHANDLES Run(int32_t ms, int32_t stepMs = 10);
    /* Runs frames of stepMs until the clock reaches ms (no frame when it already has). */
    ATS_OUTPUTHANDLES RunUntil(int32_t ms, int32_t stepMs = 10);

    /* What the host sees. */
    int32_t Panel(int index) const { return panel_[index]; }
    int32_t Sound(int index) const { return sound_[index]; }
    int32_t* PanelArray() { return panel_.data(); }
    int32_t* SoundArray() { return sound_.data(); }
    const ATS_OUTPUTHANDLES& Output() const { return output_; }
    const std::vector<HostCall>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    /* On by default; off, calls are made without copying the arrays or logging. */
    void SetLogging(bool on) { logging_ = on; }
    /* Every value the log shows written to a sound (or panel element), in order. */
    std::vector<int32_t> SoundWrites(int index) const;
    std::vector<int32_t> PanelWrites(int index) const;

    const std::filesystem::path& Folder() const { return folder_; }

    /* Elapse with arrays of the caller's choice (the host's own are not touched). */
    ATS_OUTPUTHANDLES ElapseWith(int32_t* panel, int32_t* sound);

private:
    struct Module;
    void Open(const TrainFolder& folder);
    /* Removes the train folder, and its marks for removal at an abnormal exit. */
    void RemoveFolder();
    void Record(const std::string& entry, std::vector<int32_t> args,
                const std::array<int32_t, ATS_ARRAY_SIZE>& panelBefore,
                const std::array<int32_t, ATS_ARRAY_SIZE>& soundBefore);
    /* Writes the call to the call list, then makes it as Invoke does. */
    template <class F> void Call(const std::string& entry, std::vector<int32_t> args, F&& f);
    /* Makes the call and logs it with what it changed. */
    template <class F> void Invoke(const std::string& entry, std::vector<int32_t> args, F&& f);

    std::filesystem::path root_;         /* the temporary directory, removed at the end */
    std::filesystem::path folder_;       /* the train folder */
    std::vector<int> marks_;             /* the folder's paths, marked for removal at an abnormal exit */
    std::unique_ptr<Module> lib_;
    bool disposed_ = false;
    std::array<int32_t, ATS_ARRAY_SIZE> panel_{};
    std::array<int32_t, ATS_ARRAY_SIZE> sound_{};
    ATS_OUTPUTHANDLES output_{};
    std::vector<HostCall> log_;
    bool logging_ = true;
    CallList* calls_ = nullptr;
};

} // namespace footplate

#endif
