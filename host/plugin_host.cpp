/*
** PluginHost: loading a plug-in library from a train folder of its own and
** calling its entry points as the simulator does.
*/
#include "plugin_host.h"

#include "exit_cleanup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <unistd.h>
#endif

namespace footplate {

namespace fs = std::filesystem;

namespace {

// The static is built on first use, so it works however early it is asked for. SetLibrary writes
// through this reference and Library reads the same object.
fs::path& LibraryPathSetting()
{
    static fs::path library;
    return library;
}

// Going through char8_t makes the path class read the bytes as UTF-8 on every platform; a plain
// narrow string would be taken in the ANSI code page on Windows.
fs::path Utf8Path(const std::string& s)
{
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

unsigned long ProcessId()
{
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

/* A directory of this process's own under the system's temporary one. */
fs::path MakeTemporaryDirectory()
{
    // Counts over the whole process, so hosts that exist side by side get different folders;
    // atomic, so that also holds between threads.
    static std::atomic<unsigned> serial{0};
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name must keep its three numbers with the process number first, such as
        // footplate-4120-0-531207: the Windows clean-up in exit_cleanup.cpp parses this shape to
        // find the folders of ended runs.
        fs::path dir = fs::temp_directory_path() /
                       ("footplate-" + std::to_string(ProcessId()) + "-" + std::to_string(serial++) + "-" +
                        std::to_string(ticks % 1000000));
        std::error_code ec;
        // An existing directory makes this return false, so a folder that is already there is not
        // adopted. The next attempt differs in its serial; the ticks stay the same.
        if (fs::create_directory(dir, ec))
            return dir;
    }
    throw TrainFolderError("cannot make a temporary train folder in " + fs::temp_directory_path().string());
}

} // namespace

// Binary mode keeps the line ends as given. Throws unless every byte is written and the file
// closes without an error.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
#if defined(_WIN32)
    FILE* f = _wfopen(path.c_str(), L"wb");
#else
    FILE* f = std::fopen(path.c_str(), "wb");
#endif
    if (f == nullptr)
        throw std::runtime_error("cannot write " + path.string());
    size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes the buffer, so a full disk may show only here. It comes before the test so
    // that the file is closed on a short write too.
    bool closed = std::fclose(f) == 0;
    if (written != bytes.size() || !closed)
        throw std::runtime_error("cannot write " + path.string());
}

// Owns the loaded library and its typed entry points. A constructed Module has every pointer set,
// so the host calls them without a null check; they are valid only until Close.
struct PluginHost::Module {
    using VoidFn = void(ATSCALL*)();
    using IntFn = void(ATSCALL*)(int32_t);
    using VersionFn = int32_t(ATSCALL*)();
    using VehicleSpecFn = void(ATSCALL*)(ATS_VEHICLESPEC);
    using ElapseFn = ATS_OUTPUTHANDLES(ATSCALL*)(ATS_VEHICLESTATE, int32_t*, int32_t*);
    using BeaconFn = void(ATSCALL*)(ATS_BEACONDATA);

#if defined(_WIN32)
    HMODULE handle = nullptr;
    int mark = NO_MARK;   /* the library, marked for unloading at an abnormal exit */
#else
    void* handle = nullptr;
#endif
    VoidFn Load, Dispose, DoorOpen, DoorClose;
    VersionFn GetPluginVersion;
    VehicleSpecFn SetVehicleSpec;
    IntFn Initialize, SetPower, SetBrake, SetReverser, KeyDown, KeyUp, HornBlow, SetSignal;
    ElapseFn Elapse;
    BeaconFn SetBeaconData;

    explicit Module(const fs::path& path)
    {
#if defined(_WIN32)
        handle = LoadLibraryW(path.c_str());
        if (handle == nullptr)
        {
            std::string reason = "Windows error " + std::to_string(GetLastError());
            throw PluginLoadError("cannot load " + path.string() + ": " + reason, "", reason);
        }
        /* Windows removes no file of a loaded library: an abnormal exit unloads it first. */
        mark = MarkLoadedLibrary(handle);
#else
        /* dladdr reports the path as given here, so the plug-in finds its folder only from an absolute one. */
        handle = dlopen(fs::absolute(path).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            /* The loader names the copy in the train folder; the caller knows which library it gave. */
            std::string reason = dlerror();
            // The message is cut only when it starts with the copy's full path: "/tmp/x/ATS.so:
            // invalid ELF header" leaves "invalid ELF header" as the reason.
            const std::string copy = fs::absolute(path).string() + ": ";
            if (reason.rfind(copy, 0) == 0)
                reason.erase(0, copy.size());
            throw PluginLoadError("cannot load " + path.string() + ": " + reason, "", reason);
        }
#endif
        // The destructor does not run when the constructor throws, so a library that lacks an
        // entry point has to be closed here.
        try {
            ResolveAll();
        } catch (...) {
            Close();
            throw;
        }
    }

    ~Module() { Close(); }

    void ResolveAll()
    {
        Resolve(Load, "Load");
        Resolve(Dispose, "Dispose");
        Resolve(GetPluginVersion, "GetPluginVersion");
        Resolve(SetVehicleSpec, "SetVehicleSpec");
        Resolve(Initialize, "Initialize");
        Resolve(Elapse, "Elapse");
        Resolve(SetPower, "SetPower");
        Resolve(SetBrake, "SetBrake");
        Resolve(SetReverser, "SetReverser");
        Resolve(KeyDown, "KeyDown");
        Resolve(KeyUp, "KeyUp");
        Resolve(HornBlow, "HornBlow");
        Resolve(DoorOpen, "DoorOpen");
        Resolve(DoorClose, "DoorClose");
        Resolve(SetSignal, "SetSignal");
        Resolve(SetBeaconData, "SetBeaconData");
    }

    // The mark goes first: a handler that runs between the two steps must not free the library a
    // second time.
    void Close()
    {
#if defined(_WIN32)
        UnmarkLoadedLibrary(mark);
        FreeLibrary(handle);
#else
        dlclose(handle);
#endif
    }

    // Fn is deduced from the member passed in. The cast checks nothing, so the aliases above must
    // match the plug-in's exported signatures and calling convention. The first missing name ends
    // the loading.
    template <class Fn> void Resolve(Fn& fn, const char* name)
    {
#if defined(_WIN32)
        auto address = reinterpret_cast<void*>(GetProcAddress(handle, name));
#else
        void* address = dlsym(handle, name);
#endif
        if (address == nullptr)
            throw PluginLoadError(std::string("the plug-in does not export ") + name, name, "");
        fn = reinterpret_cast<Fn>(address);
    }
};

// Made absolute at once, so a later change of the working directory does not alter which file is
// copied.
void PluginHost::SetLibrary(const fs::path& library)
{
    LibraryPathSetting() = fs::absolute(library);
}

const fs::path& PluginHost::Library()
{
    return LibraryPathSetting();
}

PluginHost::PluginHost(const std::string& config)
{
    TrainFolder folder;
    folder.config = config;
    Open(folder);
}

PluginHost::PluginHost(const TrainFolder& folder)
{
    Open(folder);
}

// Builds the train folder, then loads the plug-in from it. Every path is marked as it comes up,
// parents before contents, because the handlers remove the newest mark first and rmdir takes only
// an empty folder.
void PluginHost::Open(const TrainFolder& folder)
{
    if (Library().empty())
        throw std::runtime_error("no plug-in library set");
    root_ = MakeTemporaryDirectory();
    marks_.push_back(MarkForRemoval(root_));
    try {
        folder_ = folder.folderName.empty() ? root_ : root_ / Utf8Path(folder.folderName);
        fs::path made = root_;
        // A nested name is made level by level, each with its own mark: "a/b" gives root/a, then
        // root/a/b. An empty name has no parts and leaves the root as the train folder.
        for (const fs::path& part : Utf8Path(folder.folderName)) {
            made /= part;
            fs::create_directory(made);
            marks_.push_back(MarkForRemoval(made));
        }
        fs::path library = folder_ / Utf8Path(folder.libraryName);
        const size_t length = fs::absolute(library).native().size();
        if (folder.hasConfig && !folder.pathMayBeTooLong && length > MODULE_PATH_LONGEST)
            throw TrainFolderError("the plug-in's copy would lie at a path of " + std::to_string(length) +
                                   " characters (" + library.string() + "), and it reads its ATS.cfg only from one of "
                                   "at most " + std::to_string(MODULE_PATH_LONGEST) +
                                   ": set TMPDIR (TMP on Windows) to a shorter folder");
        // Marked before the copy starts, so an interrupted, half-written file is removed too.
        marks_.push_back(MarkForRemoval(library));
        fs::copy_file(Library(), library);
        if (folder.hasConfig) {
            // Without a name of its own the configuration takes the library's, so ATS.dll gets
            // ATS.cfg beside it.
            fs::path config = folder.configName.empty() ? fs::path(library).replace_extension(".cfg")
                                                        : folder_ / Utf8Path(folder.configName);
            marks_.push_back(MarkForRemoval(config));
            WriteBytes(config, folder.config);
        }
        lib_ = std::make_unique<Module>(library);
        // Set only once the library has loaded, so a failed load writes no calls; Load below is
        // the first one listed.
        calls_ = folder.calls;
    } catch (...) {
        // A constructor that throws gets no destructor call, so the folder is removed here.
        RemoveFolder();
        throw;
    }
    Load();
}

PluginHost::~PluginHost()
{
    /* A library unloaded without Dispose would leave its configuration nodes behind. The call
       list may be what ended the run (a full disk): the plug-in is disposed all the same, and
       the list's own failure has been reported by whoever it reached first. */
    if (!disposed_) {
        if (calls_) {
            try {
                calls_->Call("Dispose", {});
            } catch (...) {
            }
            // Cleared so that Dispose below does not write its line a second time.
            calls_ = nullptr;
        }
        Dispose();
    }
    // Unloading comes before the removal, since Windows would keep the file of a loaded library.
    lib_.reset();
    RemoveFolder();
}

// Runs in the destructor and while another exception is handled, so errors go to ec instead of
// being thrown. The marks are cleared last: a signal during the removal still finds the paths.
void PluginHost::RemoveFolder()
{
    std::error_code ec;
    fs::remove_all(root_, ec);
    for (int mark : marks_)
        UnmarkForRemoval(mark);
    marks_.clear();
}

// Compares the arrays with their copies from before the call and logs the net changes only; an
// element written with the value it already had leaves no trace.
void PluginHost::Record(const std::string& entry, std::vector<int32_t> args,
                        const std::array<int32_t, ATS_ARRAY_SIZE>& panelBefore,
                        const std::array<int32_t, ATS_ARRAY_SIZE>& soundBefore)
{
    HostCall call;
    call.entry = entry;
    call.args = std::move(args);
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i) {
        if (panel_[i] != panelBefore[i])
            call.panel.push_back({i, panelBefore[i], panel_[i]});
        if (sound_[i] != soundBefore[i])
            call.sound.push_back({i, soundBefore[i], sound_[i]});
    }
    log_.push_back(std::move(call));
}

template <class F> void PluginHost::Call(const std::string& entry, std::vector<int32_t> args, F&& f)
{
    // Written before the plug-in runs, so after a crash the list ends with the call that caused
    // it.
    if (calls_)
        calls_->Call(entry, args);
    Invoke(entry, std::move(args), f);
}

template <class F> void PluginHost::Invoke(const std::string& entry, std::vector<int32_t> args, F&& f)
{
    // Without logging the two array copies and the comparison are skipped.
    if (!logging_) {
        f();
        return;
    }
    auto panelBefore = panel_;
    auto soundBefore = sound_;
    f();
    Record(entry, std::move(args), panelBefore, soundBefore);
}

void PluginHost::Load() { Call("Load", {}, [&] { lib_->Load(); }); }

void PluginHost::Dispose()
{
    Call("Dispose", {}, [&] { lib_->Dispose(); });
    disposed_ = true;
}

int32_t PluginHost::GetPluginVersion() { return lib_->GetPluginVersion(); }

void PluginHost::SetVehicleSpec(int32_t brakeNotches, int32_t powerNotches)
{
    SetVehicleSpec(ATS_VEHICLESPEC{brakeNotches, powerNotches, 0, 0, 1});
}

// Does not go through Call, because the list needs all five fields in their own format while the
// log keeps two.
void PluginHost::SetVehicleSpec(const ATS_VEHICLESPEC& vehicle)
{
    if (calls_)
        calls_->VehicleSpec(vehicle);
    Invoke("SetVehicleSpec", {vehicle.brakeNotchCount, vehicle.powerNotchCount}, [&] { lib_->SetVehicleSpec(vehicle); });
}

void PluginHost::Initialize(int32_t mode) { Call("Initialize", {mode}, [&] { lib_->Initialize(mode); }); }

ATS_OUTPUTHANDLES PluginHost::Elapse()
{
    ElapseUnturned();
    // Done after the call is recorded, so the log shows the play-once the plug-in wrote, and the
    // host's own change to a continue appears in no entry.
    TurnPlayedSounds();
    return output_;
}

// Leaves play-once values standing, for a caller that wants to see them before TurnPlayedSounds.
ATS_OUTPUTHANDLES PluginHost::ElapseUnturned()
{
    if (calls_)
        calls_->Elapse(state);
    if (!logging_) {
        output_ = lib_->Elapse(state, panel_.data(), sound_.data());
        return output_;
    }
    auto panelBefore = panel_;
    auto soundBefore = sound_;
    output_ = lib_->Elapse(state, panel_.data(), sound_.data());
    Record("Elapse", {state.clockMs}, panelBefore, soundBefore);
    // The entry Record has just added is the last one.
    log_.back().output = output_;
    return output_;
}

void PluginHost::TurnPlayedSounds()
{
    /* Without a branch, so the compiler can turn the whole array at once: every frame of a run pays for this. */
    static_assert(SOUND_CONTINUE == ATS_SOUND_PLAY + 1, "a play-once becomes a continue by adding one");
    for (int32_t& s : sound_)
        s += s == ATS_SOUND_PLAY;
}

// Works on the caller's arrays: panel_ and sound_ stay untouched, and neither the call list nor
// the log gets an entry.
ATS_OUTPUTHANDLES PluginHost::ElapseWith(int32_t* panel, int32_t* sound)
{
    output_ = lib_->Elapse(state, panel, sound);
    return output_;
}

void PluginHost::SetPower(int32_t n) { Call("SetPower", {n}, [&] { lib_->SetPower(n); }); }
void PluginHost::SetBrake(int32_t n) { Call("SetBrake", {n}, [&] { lib_->SetBrake(n); }); }
void PluginHost::SetReverser(int32_t r) { Call("SetReverser", {r}, [&] { lib_->SetReverser(r); }); }
void PluginHost::KeyDown(int32_t k) { Call("KeyDown", {k}, [&] { lib_->KeyDown(k); }); }
void PluginHost::KeyUp(int32_t k) { Call("KeyUp", {k}, [&] { lib_->KeyUp(k); }); }
void PluginHost::HornBlow(int32_t h) { Call("HornBlow", {h}, [&] { lib_->HornBlow(h); }); }
void PluginHost::DoorOpen() { Call("DoorOpen", {}, [&] { lib_->DoorOpen(); }); }
void PluginHost::DoorClose() { Call("DoorClose", {}, [&] { lib_->DoorClose(); }); }
void PluginHost::SetSignal(int32_t s) { Call("SetSignal", {s}, [&] { lib_->SetSignal(s); }); }

void PluginHost::KeyPress(int32_t key)
{
    KeyDown(key);
    KeyUp(key);
}

void PluginHost::SetBeaconData(int32_t type, int32_t signal, int32_t data, float distance)
{
    // The structure has distance before data, the reverse of the parameters.
    ATS_BEACONDATA beacon{type, signal, distance, data};
    if (calls_)
        calls_->Beacon(beacon);
    Invoke("SetBeaconData", {type, signal, data}, [&] { lib_->SetBeaconData(beacon); });
}

void PluginHost::Start(int32_t brakeNotches, int32_t powerNotches, int32_t brakeMode)
{
    SetVehicleSpec(brakeNotches, powerNotches);
    Initialize(brakeMode);
    Elapse();
}

ATS_OUTPUTHANDLES PluginHost::Step(int32_t ms)
{
    state.clockMs += ms;
    // Divides km/h by 3.6 for metres a second: at 60 km/h a step of 20 ms adds about 0.333 m.
    state.routeLocation += static_cast<double>(state.trainSpeed) / 3.6 * ms / 1000.0;
    return Elapse();
}

ATS_OUTPUTHANDLES PluginHost::Run(int32_t ms, int32_t stepMs)
{
    int32_t end = state.clockMs + ms;
    return RunUntil(end, stepMs);
}

// Here ms is a clock time, not a duration. The last step is shortened to end on it exactly: 1010
// ms in steps of 20 makes fifty full steps and one of 10. A time already reached makes no call and
// returns the last handles. stepMs must be above 0, or the clock never gets there.
ATS_OUTPUTHANDLES PluginHost::RunUntil(int32_t ms, int32_t stepMs)
{
    while (state.clockMs < ms)
        Step(std::min(stepMs, ms - state.clockMs));
    return output_;
}

// Gives the logged changes in call order, so it is empty without logging. A sound played in two
// successive Elapse calls counts twice, because the host turned it to a continue in between.
std::vector<int32_t> PluginHost::SoundWrites(int index) const
{
    std::vector<int32_t> values;
    for (const HostCall& call : log_)
        for (const ArrayChange& c : call.sound)
            if (c.index == index)
                values.push_back(c.after);
    return values;
}

std::vector<int32_t> PluginHost::PanelWrites(int index) const
{
    std::vector<int32_t> values;
    for (const HostCall& call : log_)
        for (const ArrayChange& c : call.panel)
            if (c.index == index)
                values.push_back(c.after);
    return values;
}

} // namespace footplate
