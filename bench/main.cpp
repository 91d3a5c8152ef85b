/*
** The benchmarks: what a frame and an Initialize of the built ATS.dll cost,
** each beside its floor, measured in one run on one machine.
**
** Every library is driven through its exported entry points, as a simulator
** drives it: PluginHost makes the train folder and loads the copy, and the
** timed loops call the entry points themselves, so that no host bookkeeping
** is timed. The floor is bench_floor.dll, a plug-in that does nothing; every
** frame figure is also given as a multiple of it.
**
**   frame/steady   one frame of a train running at 100 km/h in the rain with
**                  the wiper on, vigilance counting and a queue of gap events;
**                  the driver acknowledges the vigilance device and the route
**                  lays a gap every ten seconds, and those calls are timed too
**   frame/worst    a frame of five seconds just after a gap beacon: the wiper
**                  catches up at its limit of 20 steps, a boiler makes its 100
**                  evaporation steps, and every gap event fires
**   initialize     Initialize, which reads ATS.cfg afresh
**   hour           footplate run over a simulated hour of each example at
**                  17 ms a frame (about 60 a second), as a program is run,
**                  without and with the trace, and alone (--no-causes,
**                  without the tool's own copy of the plug-in beside the
**                  library); frames a second, the multiple of real time, and
**                  what the copy costs: the hour's time over the hour alone
**   openbve        the steady frame through the openBVE adapter under Mono
**                  (bench/openbve/AdapterBench.cs, a process of its own):
**                  through the adapter, openBVE's own cost of the calls with a
**                  plug-in that does nothing, and the native library called
**                  straight from Mono; the table gives what the adapter adds
**                  over the native frame: adapter - host - frame/steady
**   check/folder   footplate check of each example train folder, as a
**                  program is run, in ms (the folder check must stay under 50)
**   hostile        what a hostile input costs: Initialize and footplate check
**                  of 1 MiB of lines of 1,021 characters that give one key
**                  a thousand empty values each; footplate check, plain and
**                  --json, of 32 MiB of one key set again on every line and
**                  of 32 MiB of lines of 999 characters that match no key,
**                  with its peak memory; footplate route of a fan-out of
**                  17 files each including the next twice and of a 60 MiB
**                  CSV file included four times, which it must refuse, with
**                  its peak memory; and footplate run of a minute with
**                  10,000 and with 100,000 driver entries at_s
**   route frames   footplate run of 10,000 frames with the automatic driver
**                  from Ashby, over the example route and over the same route
**                  lengthened to 20,000 sections (with a station every 10 km
**                  and a limit every km beyond the example's end): ns a frame,
**                  timed from the end of the first frame to the end of the
**                  last, so that reading the route is not counted; the
**                  ratio of the two shows whether a frame's cost grows with
**                  the route
**   route          ReadRoute over a generated route of 100,000 commands in
**                  each format (beacons, signals, stations, limits, rain,
**                  and the structures and curves a reader passes over), in ms
**                  a reading and commands a second
**
** Trains: no ATS.cfg, every examples/NAME/ATS.cfg that exists when the program
** runs, bench/busy.cfg, and (for Initialize only) a file that sets all 113
** keys with long lists and the hostile file above. After the usual output the program prints one table;
** of a benchmark run several times (--benchmark_repetitions) it shows the
** least figure.
*/
#include "common/files.h"
#include "confload.h"
#include "plugin_host.h"
#include "route.h"
#include "run/run.h"
#include "run/scenario.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using footplate::PluginHost;
using footplate::TrainFolder;

namespace {

/* The train on the bench: 8 brake notches, 5 power notches. */
const int32_t BRAKE_NOTCHES = 8;
const int32_t POWER_NOTCHES = 5;
/* Start-up brake mode 2: the brake released. */
const int32_t BRAKE_RELEASED = 2;
/* The running speed, km/h: below every example's overspeed alarm. */
const float RUNNING_SPEED = 100.0f;
/* Frames a second of the steady run, and the frames of one cycle of it (ten seconds). */
const int FRAME_RATE = 60;
const int CYCLE_FRAMES = 600;
/* Length of the gap laid each cycle, m: it outlasts the cycle, so events stay queued. */
const int32_t CYCLE_GAP = 300;
/* A worst frame is this long, ms: past 100 evaporation steps of 40 ms and 20 wiper steps. */
const int32_t LONG_FRAME = 5000;
/* Its gap, m: shorter than the distance run in the frame, so every event fires in it. */
const int32_t LONG_FRAME_GAP = 100;
/* The train is set up afresh after this many cycles or worst frames, before a
   boiler runs dry or a tank empties, so that every timed frame is a running one. */
const int RESET_CYCLES = 50;
const int RESET_LONG_FRAMES = 40;
/* The clock at every set-up: 08:00, ms. */
const int32_t MORNING = 8 * 3600 * 1000;
/* Beacon types of the route. */
const int32_t GAP_BEACON = 20;
const int32_t RAIN_BEACON = 21;
const int32_t HEAVY_RAIN = 100;
/* The file of all keys: values per key. */
const int LONG_LIST = 32;
/* The hostile configuration: its size, bytes, and its key, repeated on every line with a thousand values. */
const size_t HOSTILE_BYTES = 1 << 20;
const char HOSTILE_KEY[] = "ViglAcknCycl=";
/* Driver entries of the many-entries runs, one every frame of 20 ms from the start. */
const int FEW_ENTRIES = 10000;
const int MANY_ENTRIES = 100000;
/* The simulated hour: frame length (ms, about 60 frames a second) and length (s). */
const int HOUR_FRAME_MS = 17;
const int HOUR_S = 3600;
/* In it, the driver answers the vigilance lamp after this long (s), and the
   route has a gap of HOUR_GAP_M this often (m). */
const double HOUR_REACTION_S = 1.0;
const int HOUR_GAP_EVERY_M = 1000;
const int HOUR_GAP_M = 300;
/* Commands of the generated routes, and how far apart their places are (m). */
const int ROUTE_COMMANDS = 100000;
const int ROUTE_STEP_M = 25;
/* The route frames: frames of each run (20 ms each), the sections of the lengthened route, and how
   far apart its added signals are (m). */
const int ROUTE_FRAMES = 10000;
const int LONG_ROUTE_SECTIONS = 20000;
const int LONG_ROUTE_SIGNAL_M = 250;

/* A build of a plug-in under test. */
struct Plugin {
    std::string name;          /* its name in the table */
    fs::path    library;
};

/* A train's configuration. */
struct Config {
    std::string name;          /* its name in the table */
    bool        present;       /* false: the train folder holds no ATS.cfg */
    std::string bytes;
    fs::path    file;          /* where it was read from; empty when made here */
};

/* The keys the driver presses on the bench, as the configuration names them. */
struct DriverKeys {
    int32_t awsAcknowledge;    /* also completes a start-up horn test */
    int32_t vigilance;
    int32_t wiperOn;
    int     wiperPresses;      /* 2 through intermittent to continuous, else 1 */
    int32_t automatic;         /* the steam locomotive's automatic mode, -1 none */
    bool    vigilanceLamp;     /* a vigilance device with a lamp the driver answers */
};

/* The entry points of a loaded library, called directly by the timed loops. */
struct EntryPoints {
    void (*SetVehicleSpec)(ATS_VEHICLESPEC);
    void (*Initialize)(int32_t);
    ATS_OUTPUTHANDLES (*Elapse)(ATS_VEHICLESTATE, int32_t*, int32_t*);
    void (*SetPower)(int32_t);
    void (*SetBrake)(int32_t);
    void (*SetReverser)(int32_t);
    void (*KeyDown)(int32_t);
    void (*KeyUp)(int32_t);
    void (*SetBeaconData)(ATS_BEACONDATA);
};

std::string ReadFile(const fs::path& path)
{
    std::string bytes, reason;
    if (!footplate::ReadInputFile(path, bytes, reason))
        throw std::runtime_error(path.string() + ": " + reason);
    return bytes;
}

/* Reads a configuration with the plug-in's own reader, for the keys the driver needs. */
DriverKeys KeysOf(const fs::path& config)
{
    ScrapConfig();
    SetDefaults();
    PlatformFile file = PlatformOpenRead(config.c_str());
    if (file != PLATFORM_NO_FILE) {
        ReadConfigFile(file);
        PlatformClose(file);
    }
    DriverKeys keys;
    keys.awsAcknowledge = Opt(OPT_AWSAckn_key);
    keys.vigilance = Opt(OPT_ViglAckn_key);
    keys.wiperOn = Opt(OPT_WiprOn_key);
    keys.wiperPresses = Opt(OPT_WiprDela) != 0 ? 2 : 1;
    keys.automatic = Opt(OPT_EnginTyp) == 1 ? Opt(OPT_CutOffInjctr_ShftAuto_key) : -1;
    keys.vigilanceLamp = Opt(OPT_Vigl) != 0 && Opt(OPT_Vigl_bmp) >= 0 && Opt(OPT_Vigl_bmp) < ATS_ARRAY_SIZE;
    return keys;
}

template <class Fn> void Resolve(void* handle, Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    if (fn == nullptr)
        throw std::runtime_error(std::string("the plug-in does not export ") + name);
}

class BenchTrain {
public:
    BenchTrain(const Plugin& plugin, const Config& config)
    {
        TrainFolder folder;
        folder.hasConfig = config.present;
        folder.config = config.bytes;
        PluginHost::SetLibrary(plugin.library);
        host_ = std::make_unique<PluginHost>(folder);
        /* The library the host has loaded, by the same path: the same handle. */
        handle_ = dlopen((host_->Folder() / folder.libraryName).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle_ == nullptr)
            throw std::runtime_error("cannot reach the loaded " + plugin.library.string());
        Resolve(handle_, api_.SetVehicleSpec, "SetVehicleSpec");
        Resolve(handle_, api_.Initialize, "Initialize");
        Resolve(handle_, api_.Elapse, "Elapse");
        Resolve(handle_, api_.SetPower, "SetPower");
        Resolve(handle_, api_.SetBrake, "SetBrake");
        Resolve(handle_, api_.SetReverser, "SetReverser");
        Resolve(handle_, api_.KeyDown, "KeyDown");
        Resolve(handle_, api_.KeyUp, "KeyUp");
        Resolve(handle_, api_.SetBeaconData, "SetBeaconData");
        keys_ = KeysOf(host_->Folder() / "ATS.cfg");
        api_.SetVehicleSpec(ATS_VEHICLESPEC{BRAKE_NOTCHES, POWER_NOTCHES, 0, 0, 1});
    }

    ~BenchTrain() { dlclose(handle_); }

    void Initialize() { api_.Initialize(BRAKE_RELEASED); }

    /* Restarts the run and brings the train to its steady state: brake off,
       forward, full power, wiper on, heavy rain, 100 km/h, one cycle run. */
    void Prepare()
    {
        state_ = ATS_VEHICLESTATE{};
        state_.clockMs = MORNING;
        Initialize();
        Frame(0);
        api_.SetBrake(0);
        api_.SetReverser(1);
        api_.SetPower(POWER_NOTCHES);
        Frame(100);
        Press(keys_.awsAcknowledge);
        Frame(100);
        if (keys_.automatic != -1) {
            Press(keys_.automatic);
            Frame(100);
        }
        for (int i = 0; i < keys_.wiperPresses; ++i) {
            Press(keys_.wiperOn);
            Frame(100);
        }
        Beacon(RAIN_BEACON, HEAVY_RAIN);
        state_.trainSpeed = RUNNING_SPEED;
        Cycle();
    }

    /* Ten seconds of running at 60 frames a second; the driver acknowledges
       the vigilance device and the route lays a gap at its start. */
    void Cycle()
    {
        Press(keys_.vigilance);
        Beacon(GAP_BEACON, CYCLE_GAP);
        int32_t start = state_.clockMs;
        double metresPerFrame = state_.trainSpeed / 3.6 / FRAME_RATE;
        for (int f = 1; f <= CYCLE_FRAMES; ++f) {
            state_.clockMs = start + f * 1000 / FRAME_RATE;
            state_.routeLocation += metresPerFrame;
            benchmark::DoNotOptimize(api_.Elapse(state_, panel_, sound_));
        }
    }

    /* A gap beacon, then one frame of five seconds. */
    void LongFrame()
    {
        Beacon(GAP_BEACON, LONG_FRAME_GAP);
        Frame(LONG_FRAME);
    }

private:
    void Frame(int32_t ms)
    {
        state_.clockMs += ms;
        state_.routeLocation += state_.trainSpeed / 3.6 * ms / 1000.0;
        benchmark::DoNotOptimize(api_.Elapse(state_, panel_, sound_));
    }

    void Press(int32_t key)
    {
        api_.KeyDown(key);
        api_.KeyUp(key);
    }

    void Beacon(int32_t type, int32_t data) { api_.SetBeaconData(ATS_BEACONDATA{type, 0, 0.0f, data}); }

    std::unique_ptr<PluginHost> host_;
    void* handle_ = nullptr;
    EntryPoints api_{};
    DriverKeys keys_{};
    ATS_VEHICLESTATE state_{};
    int32_t panel_[ATS_ARRAY_SIZE] = {};
    int32_t sound_[ATS_ARRAY_SIZE] = {};
};

/* What each registered benchmark measures, for the table. */
enum class Measure {
    Steady, Worst, Initialize, Hour, HourTraced, HourAlone, Check, FolderCheck, Entries, Route, RouteFrames, HostileRoute
};

struct Entry {
    Measure     measure;
    std::string plugin;
    std::string config;
    double      kib = 0;       /* size of the configuration file, KiB */
    double      perFrame = 0;  /* measured: ns a frame, or µs an Initialize */
    bool        measured = false;
};

std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

/* Times one step of running after another, each of the given frames; after
   every resetAfter steps the train is set up afresh, untimed. */
template <class Step>
void RunningFrames(benchmark::State& s, BenchTrain& train, int resetAfter, int frames, Step step)
{
    train.Prepare();
    int steps = 0;
    for (auto _ : s) {
        step(train);
        if (++steps == resetAfter) {
            s.PauseTiming();
            train.Prepare();
            s.ResumeTiming();
            steps = 0;
        }
    }
    s.counters["frames"] = benchmark::Counter(frames);
}

void SteadyFrames(benchmark::State& s, const Plugin& plugin, const Config& config)
{
    BenchTrain train(plugin, config);
    RunningFrames(s, train, RESET_CYCLES, CYCLE_FRAMES, [](BenchTrain& t) { t.Cycle(); });
}

void WorstFrames(benchmark::State& s, const Plugin& plugin, const Config& config)
{
    BenchTrain train(plugin, config);
    RunningFrames(s, train, RESET_LONG_FRAMES, 1, [](BenchTrain& t) { t.LongFrame(); });
}

void Initializes(benchmark::State& s, const Plugin& plugin, const Config& config)
{
    BenchTrain train(plugin, config);
    for (auto _ : s)
        train.Initialize();
    s.counters["KiB"] = config.bytes.size() / 1024.0;
}

/* The scenario of an hour's running with an example's ATS.cfg: 100 km/h held
   all the way (no acceleration, no resistance), forward at full power, heavy
   rain with the wiper on, the vigilance lamp answered a second after it
   lights, and a gap every kilometre. */
std::string HourScenario(const fs::path& config, const DriverKeys& keys)
{
    std::ostringstream t;
    t << "title = \"An hour's running\"\n\n[train]\nconfig = '" << fs::absolute(config).string() << "'\n"
      << "start = \"released\"\nacceleration = 0.0\nresistance = 0.0\n\n"
      << "[run]\nframe_ms = " << HOUR_FRAME_MS << "\nduration_s = " << HOUR_S
      << "\nstart_speed_kmh = " << RUNNING_SPEED << "\n";
    t << "\n[[beacon]]\nat_m = 1.0\ntype = \"rain\"\ndata = " << HEAVY_RAIN << "\n";
    int metres = static_cast<int>(RUNNING_SPEED / 3.6f * HOUR_S);
    for (int m = HOUR_GAP_EVERY_M; m < metres; m += HOUR_GAP_EVERY_M)
        t << "\n[[beacon]]\nat_m = " << m << ".0\ntype = \"gap\"\ndata = " << HOUR_GAP_M << "\n";
    auto driver = [&t](double at, const std::string& action) {
        t << "\n[[driver]]\nat_s = " << at << "\n" << action << "\n";
    };
    driver(0.0, "reverser = 1");
    driver(0.0, "power = " + std::to_string(POWER_NOTCHES));
    driver(0.1, "press = \"AWSAckn.key\"");
    if (keys.automatic != -1)
        driver(0.2, "press = \"CutOff+Injctr/ShftAuto.key\"");
    for (int i = 0; i < keys.wiperPresses; ++i)
        driver(0.3 + 0.2 * i, "press = \"WiprOn.key\"");
    if (keys.vigilanceLamp)
        t << "\n[[driver]]\nwhen = { panel = { \"Vigl.bmp\" = 1 } }\nafter_s = " << HOUR_REACTION_S
          << "\npress = \"ViglAckn.key\"\n";
    return t.str();
}

/* Runs a program with its output thrown away; its exit status, or -1. */
/* Runs a program with its output thrown away and returns its exit status, or -1. */
/* Runs a program to its end, its output (and with quiet its messages) thrown away: its exit status, or -1. */
int RunProgram(const std::vector<std::string>& args, bool quiet = false)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

/* Frames of the simulated hour: at 0, one frame length, ... up to its end. */
const int HOUR_FRAMES = HOUR_S * 1000 / HOUR_FRAME_MS + 1;

void Hours(benchmark::State& s, const fs::path& program, Measure m, const Plugin& plugin, const Config& config)
{
    char folderName[] = "/tmp/footplate-hour-XXXXXX";
    if (mkdtemp(folderName) == nullptr) {
        s.SkipWithError("cannot make a folder for the scenario");
        return;
    }
    fs::path folder = folderName;
    {
        std::ofstream(folder / "hour.toml") << HourScenario(config.file, KeysOf(config.file));
    }
    std::vector<std::string> args{program.string(), "run", "--quiet", "--plugin", plugin.library.string(),
                                  (folder / "hour.toml").string()};
    if (m == Measure::HourAlone)
        args.push_back("--no-causes");
    if (m == Measure::HourTraced) {
        args.push_back("--trace");
        args.push_back((folder / "hour.csv").string());
    }
    for (auto _ : s) {
        int status = RunProgram(args);
        /* 1 is a failed expectation; the hour has none, but it has run. */
        if (status != 0 && status != 1) {
            s.SkipWithError("footplate run could not run the hour");
            break;
        }
    }
    s.counters["frames"] = benchmark::Counter(HOUR_FRAMES);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

/* The openBVE adapter's figures of one configuration, ns a frame: the least of the runs. */
struct OpenBveFigures {
    double adapter = 0;        /* openBVE's calls through the adapter into the native library */
    double host = 0;           /* the same calls into a plug-in that does nothing */
    double direct = 0;         /* the native library's entry points called straight from Mono */
    bool   measured = false;
};

std::map<std::string, OpenBveFigures>& OpenBveTable()
{
    static std::map<std::string, OpenBveFigures> table;
    return table;
}

/* Runs a program with MONO_PATH naming openBVE's API and returns what it printed; empty when it failed. */
std::string RunMono(const std::vector<std::string>& args)
{
    char outName[] = "/tmp/footplate-mono-XXXXXX";
    int out = mkstemp(outName);
    if (out < 0)
        return "";
    close(out);
    std::vector<std::string> env{"MONO_PATH=" FOOTPLATE_OPENBVE_API};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("MONO_PATH=", 0) != 0)
            env.push_back(*e);
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outName, O_WRONLY | O_TRUNC, 0);
    pid_t pid;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    bool ran = failed == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::string printed = ran ? ReadFile(outName) : "";
    unlink(outName);
    return printed;
}

void OpenBveFrames(benchmark::State& s, const fs::path& bench, const fs::path& adapter, const Config& config)
{
    /* A train with no ATS.cfg presses the default keys. */
    DriverKeys keys = KeysOf(config.present ? config.file : fs::path());
    for (auto _ : s) {
        std::istringstream printed(RunMono({"mono", bench.string(), adapter.string(),
                                            config.present ? config.file.string() : "-",
                                            std::to_string(keys.awsAcknowledge), std::to_string(keys.vigilance),
                                            std::to_string(keys.wiperOn), std::to_string(keys.wiperPresses),
                                            std::to_string(keys.automatic)}));
        OpenBveFigures run;
        if (!(printed >> run.adapter >> run.host >> run.direct)) {
            s.SkipWithError("the adapter's benchmark did not run under Mono");
            return;
        }
        s.SetIterationTime(run.adapter * 1e-9);
        OpenBveFigures& least = OpenBveTable()[config.name];
        if (!least.measured || run.adapter < least.adapter)
            least.adapter = run.adapter;
        if (!least.measured || run.host < least.host)
            least.host = run.host;
        if (!least.measured || run.direct < least.direct)
            least.direct = run.direct;
        least.measured = true;
    }
}

/* The least peak memory of each check and hostile route, KiB, by the name of its input. */
std::map<std::string, long>& Peaks()
{
    static std::map<std::string, long> peaks;
    return peaks;
}

/* line again and again, up to bytes. */
std::string LinesTo(const std::string& line, size_t bytes)
{
    std::string text;
    text.reserve(bytes);
    while (text.size() + line.size() <= bytes)
        text += line;
    return text;
}

/* Runs footplate with args on the files given (name and bytes), written to a folder of their own,
   as a program is run, and keeps its least peak memory under name. Each run must end with the
   exit status expected; "FOLDER/" in an argument is that folder. */
void PeakRuns(benchmark::State& s, const fs::path& program, const std::string& name,
              const std::vector<std::pair<std::string, std::string>>& files, std::vector<std::string> args,
              std::initializer_list<int> expected, const char* failure)
{
    if (!fs::exists("/usr/bin/time")) {
        s.SkipWithError("/usr/bin/time is missing (scripts/setup.sh installs it)");
        return;
    }
    char folderName[] = "/tmp/footplate-peak-XXXXXX";
    if (mkdtemp(folderName) == nullptr) {
        s.SkipWithError("cannot make a folder for the input");
        return;
    }
    const fs::path folder(folderName);
    for (const auto& [file, bytes] : files)
        std::ofstream(folder / file, std::ios::binary) << bytes;
    for (std::string& a : args)
        if (a.rfind("FOLDER/", 0) == 0)
            a = (folder / a.substr(7)).string();
    /* The peak memory as GNU time gives it: a child of this large program would count its pages too. */
    const fs::path peakFile = folder / "peak";
    args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile.string(), program.string()});
    for (auto _ : s) {
        const int status = RunProgram(args, true);
        if (std::find(expected.begin(), expected.end(), status) == expected.end()) {
            s.SkipWithError(failure);
            break;
        }
        /* GNU time writes the figure last, after a line on the exit status when it is not 0. */
        std::string written = ReadFile(peakFile);
        while (!written.empty() && written.back() == '\n')
            written.pop_back();
        const size_t lastLine = written.rfind('\n');
        const long peak = std::atol(written.c_str() + (lastLine == std::string::npos ? 0 : lastLine + 1));
        auto [least, first] = Peaks().emplace(name, peak);
        least->second = first ? peak : std::min(least->second, peak);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

/* footplate check of a configuration, as a program is run; with json, check --json. */
void Checks(benchmark::State& s, const fs::path& program, bool json, const Plugin&, const Config& config)
{
    std::vector<std::string> args{"check", "FOLDER/ATS.cfg"};
    if (json)
        args.push_back("--json");
    PeakRuns(s, program, config.name, {{"ATS.cfg", config.bytes}}, args, {0, 1},
             "footplate check could not read the file");
}

/* The hostile routes: a fan-out of includes, each file including the next twice
   (2^16 expansions of 4 KiB of text), and a CSV file of 60 MiB included four times.
   footplate route must refuse each at the include that passes its bounds, early and
   in bounded memory. */
const int FAN_OUT_FILES = 17;
const size_t LARGE_INCLUDE_BYTES = 60 << 20;
const char FAN_OUT_NAME[] = "include fan-out";
const char LARGE_INCLUDES_NAME[] = "60 MiB included 4 times";

std::vector<std::pair<std::string, std::string>> HostileRouteFiles(const std::string& name)
{
    std::vector<std::pair<std::string, std::string>> files;
    if (name == FAN_OUT_NAME) {
        for (int i = 0; i + 1 < FAN_OUT_FILES; ++i) {
            const std::string next = "$Include(f" + std::to_string(i + 1) + ".csv)\n";
            files.push_back({"f" + std::to_string(i) + ".csv", next + next});
        }
        files.push_back({"f" + std::to_string(FAN_OUT_FILES - 1) + ".csv", "With Track\n100, .Beacon 44000;0;0;0\n"});
    } else {
        files.push_back({"large.csv", "With Track\n" + LinesTo("100, .Beacon 20;0;0;1, .Rail 1;2;3, .FreeObj 0;1;2;3;4\n",
                                                               LARGE_INCLUDE_BYTES - 11)});
        const std::string include = "$Include(large.csv)\n";
        files.push_back({"f0.csv", include + include + include + include});
    }
    return files;
}

/* footplate route of a hostile route, as a program is run: it must refuse the route (exit 2). */
void HostileRoutes(benchmark::State& s, const fs::path& program, const Plugin&, const Config& config)
{
    PeakRuns(s, program, config.name, HostileRouteFiles(config.name), {"route", "FOLDER/f0.csv"}, {2},
             "footplate route did not refuse the route");
}

/* footplate check of an example train folder, as a program is run: a copy of
   examples/NAME with a 32-bit plug-in library in place of the release's
   ATS.dll (the test fixtures' placeholder, whose headers are all the check
   reads), so that the whole folder is checked; it must check clean. */
void FolderChecks(benchmark::State& s, const fs::path& program, const Plugin&, const Config& train)
{
    char folderName[] = "/tmp/footplate-folder-XXXXXX";
    if (mkdtemp(folderName) == nullptr) {
        s.SkipWithError("cannot make a folder for the train");
        return;
    }
    const fs::path folder = fs::path(folderName) / "train";
    std::error_code ec;
    fs::copy(fs::path(FOOTPLATE_SOURCE_DIR) / train.name, folder, fs::copy_options::recursive, ec);
    if (!ec)
        fs::copy_file(fs::path(FOOTPLATE_SOURCE_DIR) / "tests/train/fixtures/base/plugin/ATS.dll", folder / "ATS.dll",
                      ec);
    if (ec) {
        s.SkipWithError("cannot copy the train folder");
    } else {
        for (auto _ : s)
            if (RunProgram({program.string(), "check", folder.string()}) != 0) {
                s.SkipWithError("the example train folder does not check clean");
                break;
            }
    }
    fs::remove_all(folderName, ec);
}

/* A minute's run (at 20 ms a frame, longer when the entries need it) with entries driver entries, one a frame. */
std::string EntriesScenario(int entries)
{
    std::ostringstream t;
    t << "[train]\nconfig = '" << FOOTPLATE_SOURCE_DIR << "/examples/emu/ATS.cfg'\n[run]\nframe_ms = 20\nduration_s = "
      << std::max(60, entries / 50 + 1) << "\n";
    for (int i = 0; i < entries; ++i)
        t << "[[driver]]\nat_s = " << i / 50 << "." << (i % 50) * 2 / 10 << (i % 50) * 2 % 10 << "\nhorn = 1\n";
    return t.str();
}

void EntryRuns(benchmark::State& s, const fs::path& program, int entries, const Plugin& plugin, const Config&)
{
    char folderName[] = "/tmp/footplate-entries-XXXXXX";
    if (mkdtemp(folderName) == nullptr) {
        s.SkipWithError("cannot make a folder for the scenario");
        return;
    }
    const fs::path file = fs::path(folderName) / "entries.toml";
    std::ofstream(file) << EntriesScenario(entries);
    for (auto _ : s)
        if (int status = RunProgram({program.string(), "run", "--quiet", "--plugin", plugin.library.string(),
                                     file.string()});
            status != 0) {
            s.SkipWithError("footplate run could not run the entries");
            break;
        }
    std::error_code ec;
    fs::remove_all(folderName, ec);
}

/* A route of ROUTE_COMMANDS commands in a format ("csv", "rw", "bve5"): at
   each place the ten commands below, seven of which concern a plug-in (AWS
   and TPWS beacons, a gap, a signal, a station with its stop point, a limit)
   and three a reader passes over (structures, rails, curves). */
std::string GeneratedRoute(const std::string& format)
{
    const char* const commands[3][10] = {
        {", .Beacon 44000;0;1;0", ", .FreeObj 0;1;3;0", ", .Beacon 20;0;0;30", ", .Sig 4", ", .Rail 1;3.8;0;1",
         ", .Sta S;08.00;08.01;;L;0", ", .Stop 0;5;5;0", ", .Curve 800;0", ", .Beacon 44002;0;1;25", ", .Limit 90"},
        {" @Beacon(44000, 0, 1, 0)", " @FreeObj(0, 1, 3, 0)", " @Beacon(20, 0, 0, 30)", " @Sig(4)",
         " @Rail(1, 3.8, 0, 1)", " @Sta(S, 08.00, 08.01, , L, 0)", " @Stop(0, 5, 5, 0)", " @Curve(800, 0)",
         " @Beacon(44002, 0, 1, 25)", " @Limit(90)"},
        {" Beacon.Put(44000, 1, 0);", " Structure['pole'].Put('up', 3, 0, 0, 0, 0, 0, 1, 25);",
         " Beacon.Put(20, 0, 30);", " Section.Begin(0, 1, 2, 4);", " Track['up'].Position(3.8, 0);",
         " Station['s'].Put(-1, -5, 5);", " Beacon.Put(44003, 1, 0);", " Curve.Begin(800);",
         " Beacon.Put(44002, 1, 25);", " SpeedLimit.Begin(90);"}};
    const int kind = format == "csv" ? 0 : format == "rw" ? 1 : 2;
    std::string t = kind == 2 ? "BveTs Map 2.02\nStation.Load('stations.txt');\n"
                    : kind == 1 ? "A generated route\n[Railway]\n"
                                : "; a generated route\nWith Track\n";
    for (int c = 0, place = 0; c < ROUTE_COMMANDS; ++place) {
        t += std::to_string(place * ROUTE_STEP_M) + (kind == 2 ? ";" : "");
        for (int k = 0; k < 10 && c < ROUTE_COMMANDS; ++k, ++c)
            t += commands[kind][k];
        t += "\n";
    }
    return t;
}

void RouteReads(benchmark::State& s, const Plugin&, const Config& route)
{
    for (auto _ : s) {
        const footplate::RouteReading r = footplate::ReadRoute(route.file.string());
        if (!r.errors.empty()) {
            s.SkipWithError(r.errors.front().c_str());
            break;
        }
        benchmark::DoNotOptimize(r.route.beacons.data());
    }
}

/* The example route lengthened to LONG_ROUTE_SECTIONS sections: the example as it is, then beyond its
   end a signal every LONG_ROUTE_SIGNAL_M, a limit every km and a station every 10 km. */
std::string LongRoute(const std::string& example)
{
    std::ostringstream t;
    t << example;
    const int sectionsBefore = 8;
    const int begin = 5000;
    for (int k = 0; k < LONG_ROUTE_SECTIONS - sectionsBefore; ++k) {
        const int at = begin + k * LONG_ROUTE_SIGNAL_M;
        t << at << ", .Beacon 44000;0;1;0, .Sig 4";
        if (at % 1000 == 0)
            t << ", .Limit " << (at % 2000 == 0 ? 100 : 80);
        if (at % 10000 == 0)
            t << ", .Sta S" << at << ";;;;L;0, .Stop 0;5;5;0";
        t << "\n";
    }
    return t.str();
}

/* The run of the emu driven automatically from Ashby over a route for ROUTE_FRAMES frames after the first. */
std::string RouteFramesScenario(const fs::path& route)
{
    std::ostringstream t;
    t << "[train]\nconfig = '" << FOOTPLATE_SOURCE_DIR << "/examples/emu/ATS.cfg'\nbrake_notches = 7\n"
      << "power_notches = 4\nstart = \"service\"\nacceleration = 3.0\ndeceleration = 3.5\n"
      << "[run]\nframe_ms = 20\nduration_s = " << ROUTE_FRAMES * 20 / 1000.0
      << "\nstart_clock = \"07:59:50\"\nstart_location_m = 200.0\n"
      << "[route]\nfile = '" << route.string() << "'\n[[driver]]\nmode = \"auto\"\n";
    return t.str();
}

/* The time from the end of a run's first frame to the end of its last: the frames alone, without the
   reading of the route or the loading of the plug-in. */
class FrameClock : public footplate::RunSink {
public:
    void Begin(const footplate::RunInfo&) override {}
    void OnEvent(const footplate::Event&) override {}
    void OnFrame(const footplate::FrameState& f) override
    {
        last_ = std::chrono::steady_clock::now();
        if (f.frame == 0)
            first_ = last_;
    }
    void End(const footplate::RunSummary&) override {}
    double Seconds() const { return std::chrono::duration<double>(last_ - first_).count(); }

private:
    std::chrono::steady_clock::time_point first_, last_;
};

/* ROUTE_FRAMES frames of the run over a route, the scenario read once beforehand. */
void RouteFrameRuns(benchmark::State& s, const Plugin& plugin, const Config& route)
{
    char folderName[] = "/tmp/footplate-route-frames-XXXXXX";
    if (mkdtemp(folderName) == nullptr) {
        s.SkipWithError("cannot make a folder for the scenario");
        return;
    }
    const fs::path file = fs::path(folderName) / "route.toml";
    std::ofstream(file) << RouteFramesScenario(route.file);
    try {
        const footplate::Scenario scenario = footplate::ReadScenario(file.string(), {});
        FrameClock clock;
        for (auto _ : s) {
            footplate::RunScenario(scenario, plugin.library, plugin.library.string(), {&clock}, false);
            s.SetIterationTime(clock.Seconds());
        }
    } catch (const footplate::Error& e) {
        s.SkipWithError(e.what());
    }
    s.counters["frames"] = benchmark::Counter(ROUTE_FRAMES);
    std::error_code ec;
    fs::remove_all(folderName, ec);
}

std::string BenchmarkName(Measure m, const std::string& plugin, const std::string& config)
{
    const char* kind = m == Measure::Steady       ? "frame/steady"
                       : m == Measure::Worst      ? "frame/worst"
                       : m == Measure::Initialize ? "initialize"
                       : m == Measure::Hour       ? "hour"
                       : m == Measure::HourTraced ? "hour/traced"
                       : m == Measure::HourAlone  ? "hour/alone"
                       : m == Measure::Check      ? "check"
                       : m == Measure::FolderCheck ? "check/folder"
                       : m == Measure::Entries    ? "entries"
                       : m == Measure::Route      ? "route"
                       : m == Measure::RouteFrames ? "route-frames"
                                                  : "route-hostile";
    return std::string(kind) + "/" + plugin + "/" + config;
}

template <class Fn, class... Args>
benchmark::internal::Benchmark* Register(Measure m, const Plugin& plugin, const Config& config, Fn fn, Args... more)
{
    Entry e{m, plugin.name, config.name, config.bytes.size() / 1024.0};
    Entries().push_back(e);
    return benchmark::RegisterBenchmark(BenchmarkName(m, plugin.name, config.name).c_str(), fn, more..., plugin,
                                        config);
}

/* Every key once, each with a long list of values that a panel, sound or key could take. */
std::string AllKeysFile()
{
    std::string text;
    for (int k = 0; k < OPTION_COUNT; ++k) {
        text += commands[k].text;
        for (int i = 0; i < LONG_LIST; ++i) {
            if (i > 0)
                text += ',';
            text += std::to_string(1 + (k * 31 + i * 7) % 250);
        }
        text += "\r\n";
    }
    return text;
}

/* The hostile files of footplate check, 32 MiB each (as large as it reads): one
   key set again on every line, and long lines that match no key. */
const size_t CHECK_HOSTILE_BYTES = 32 << 20;
const char REPEATED_NAME[] = "repeated key 32 MiB";
const char LONG_LINES_NAME[] = "stray lines 32 MiB";


/* The checks the table shows, in its order: each file, then with --json. */
const std::vector<std::string>& CheckNames()
{
    static const std::vector<std::string> names = {
        "hostile 1 MiB", REPEATED_NAME, std::string("--json ") + REPEATED_NAME, LONG_LINES_NAME,
        std::string("--json ") + LONG_LINES_NAME};
    return names;
}

/* Lines of 1,021 characters, each giving HOSTILE_KEY a thousand empty values, to HOSTILE_BYTES. */
std::string HostileFile()
{
    std::string line = HOSTILE_KEY + std::string(1021 - (sizeof HOSTILE_KEY - 1), ',') + "\n";
    std::string text;
    while (text.size() + line.size() <= HOSTILE_BYTES)
        text += line;
    return text;
}

std::vector<Config> FrameConfigs(const fs::path& examples, const fs::path& busy)
{
    std::vector<Config> configs{{"none", false, "", {}}};
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& dir : fs::directory_iterator(examples, ec))
        if (fs::exists(dir.path() / "ATS.cfg"))
            found.push_back(dir.path() / "ATS.cfg");
    std::sort(found.begin(), found.end());
    for (const fs::path& p : found)
        configs.push_back({"examples/" + p.parent_path().filename().string(), true, ReadFile(p), p});
    configs.push_back({"busy", true, ReadFile(busy), busy});
    return configs;
}

/* Keeps every run's figures for the table, and shows the runs as usual. */
class TableReporter : public benchmark::ConsoleReporter {
public:
    explicit TableReporter(bool color) : ConsoleReporter(color ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            for (Entry& e : Entries()) {
                if (BenchmarkName(e.measure, e.plugin, e.config) != run.run_name.function_name)
                    continue;
                double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                auto frames = run.counters.find("frames");
                double figure = frames != run.counters.end() ? seconds * 1e9 / frames->second.value : seconds * 1e6;
                /* Of several repetitions the least: the one other work on the machine disturbed least. */
                if (!e.measured || figure < e.perFrame)
                    e.perFrame = figure;
                e.measured = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string CpuModel()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos)
            return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

std::string LoadAverage()
{
    std::ifstream loadavg("/proc/loadavg");
    std::string one;
    loadavg >> one;
    return one.empty() ? "unknown" : one;
}

std::string Kernel()
{
    utsname u{};
    if (uname(&u) != 0)
        return "unknown kernel";
    return std::string(u.sysname) + " " + u.release;
}

const Entry* Find(Measure m, const std::string& plugin, const std::string& config)
{
    for (const Entry& e : Entries())
        if (e.measure == m && e.plugin == plugin && e.config == config && e.measured)
            return &e;
    return nullptr;
}

void Cell(const Entry* e, const char* format, double value)
{
    if (e == nullptr)
        std::printf("%10s", "-");
    else
        std::printf(format, value);
}

void PrintTable(const std::vector<Plugin>& plugins, const std::vector<Config>& frameConfigs,
                const std::vector<Config>& initConfigs)
{
    std::printf("\nMachine: %s, %u cores, %s, load average %s at the end\n", CpuModel().c_str(),
                std::thread::hardware_concurrency(), Kernel().c_str(), LoadAverage().c_str());
    const Entry* floor = Find(Measure::Steady, "floor", "none");
    std::printf("\n%-40s %10s %10s %10s\n", "frame (ns)", "steady", "x floor", "worst");
    for (const Plugin& p : plugins) {
        for (const Config& c : frameConfigs) {
            const Entry* steady = Find(Measure::Steady, p.name, c.name);
            const Entry* worst = Find(Measure::Worst, p.name, c.name);
            if (steady == nullptr && worst == nullptr)
                continue;
            std::printf("%-40s", (p.name + " " + c.name).c_str());
            Cell(steady, " %10.1f", steady ? steady->perFrame : 0);
            Cell(steady && floor ? steady : nullptr, " %10.2f", steady && floor ? steady->perFrame / floor->perFrame : 0);
            Cell(worst, " %10.1f", worst ? worst->perFrame : 0);
            std::printf("\n");
        }
    }
    std::printf("\n%-40s %10s %10s %10s\n", "initialize", "us", "KiB", "us/KiB");
    for (const Plugin& p : plugins) {
        if (p.name == "floor")
            continue;
        for (const Config& c : initConfigs) {
            const Entry* e = Find(Measure::Initialize, p.name, c.name);
            if (e == nullptr)
                continue;
            std::printf("%-40s %10.2f %10.2f", (p.name + " " + c.name).c_str(), e->perFrame, e->kib);
            Cell(e->kib > 0 ? e : nullptr, " %10.2f", e->kib > 0 ? e->perFrame / e->kib : 0);
            std::printf("\n");
        }
    }
    std::printf("\n%-40s %10s %10s %10s %10s %10s\n", "footplate run, an hour", "frames/s", "x real", "traced f/s",
                "alone f/s", "x alone");
    for (const Config& c : frameConfigs) {
        const Entry* bare = Find(Measure::Hour, "ours", c.name);
        const Entry* traced = Find(Measure::HourTraced, "ours", c.name);
        const Entry* alone = Find(Measure::HourAlone, "ours", c.name);
        if (bare == nullptr && traced == nullptr && alone == nullptr)
            continue;
        std::printf("%-40s", ("ours " + c.name).c_str());
        Cell(bare, " %10.0f", bare ? 1e9 / bare->perFrame : 0);
        Cell(bare, " %10.0f", bare ? HOUR_S / (bare->perFrame * HOUR_FRAMES / 1e9) : 0);
        Cell(traced, " %10.0f", traced ? 1e9 / traced->perFrame : 0);
        Cell(alone, " %10.0f", alone ? 1e9 / alone->perFrame : 0);
        /* The hour's time over the hour alone: what the copy beside the library costs. */
        Cell(bare && alone ? bare : nullptr, " %10.2f", bare && alone ? bare->perFrame / alone->perFrame : 0);
        std::printf("\n");
    }
    std::printf("\n%-40s %10s %10s\n", "footplate route, 100,000 commands", "ms", "Mcmd/s");
    for (const char* format : {"csv", "rw", "bve5"}) {
        const Entry* e = Find(Measure::Route, "ours", format);
        if (e == nullptr)
            continue;
        std::printf("%-40s %10.1f %10.2f\n", format, e->perFrame / 1000, ROUTE_COMMANDS / e->perFrame);
    }
    const Entry* exampleFrames = Find(Measure::RouteFrames, "ours", "example");
    const Entry* longFrames = Find(Measure::RouteFrames, "ours", "20,000 sections");
    if (exampleFrames != nullptr || longFrames != nullptr) {
        std::printf("\n%-40s %10s %10s\n", "footplate run over a route (ns)", "frame", "x example");
        for (const Entry* e : {exampleFrames, longFrames})
            if (e != nullptr) {
                std::printf("%-40s %10.0f", ("route " + e->config).c_str(), e->perFrame);
                Cell(exampleFrames, " %10.2f", exampleFrames ? e->perFrame / exampleFrames->perFrame : 0);
                std::printf("\n");
            }
    }
    if (!OpenBveTable().empty()) {
        std::printf("\n%-40s %10s %10s %10s %10s %10s\n", "openBVE adapter under Mono (ns)", "frame", "adapter",
                    "host", "direct", "added");
        for (const Config& c : frameConfigs) {
            auto figures = OpenBveTable().find(c.name);
            const Entry* native = Find(Measure::Steady, "ours", c.name);
            if (figures == OpenBveTable().end() || !figures->second.measured)
                continue;
            const OpenBveFigures& f = figures->second;
            std::printf("%-40s", ("ours " + c.name).c_str());
            Cell(native, " %10.1f", native ? native->perFrame : 0);
            std::printf(" %10.1f %10.1f %10.1f", f.adapter, f.host, f.direct);
            Cell(native, " %10.1f", native ? f.adapter - f.host - native->perFrame : 0);
            std::printf("\n");
        }
    }
    bool folders = false;
    for (const char* train : {"examples/emu", "examples/dmu", "examples/steam"})
        if (const Entry* e = Find(Measure::FolderCheck, "ours", train)) {
            if (!folders)
                std::printf("\n%-40s %10s\n", "footplate check of a train folder", "ms");
            folders = true;
            std::printf("%-40s %10.1f\n", train, e->perFrame / 1e3);
        }
    std::vector<const Entry*> checks;
    for (const std::string& name : CheckNames())
        if (const Entry* check = Find(Measure::Check, "ours", name))
            checks.push_back(check);
    const Entry* few = Find(Measure::Entries, "ours", std::to_string(FEW_ENTRIES));
    const Entry* many = Find(Measure::Entries, "ours", std::to_string(MANY_ENTRIES));
    const bool routes = Find(Measure::HostileRoute, "ours", FAN_OUT_NAME) != nullptr ||
                        Find(Measure::HostileRoute, "ours", LARGE_INCLUDES_NAME) != nullptr;
    if (checks.empty() && !routes && few == nullptr && many == nullptr)
        return;
    std::printf("\n%-40s %10s %10s %10s\n", "hostile input", "ms", "x first", "peak MiB");
    for (const Entry* check : checks)
        std::printf("%-40s %10.1f %10s %10.1f\n", ("check " + check->config).c_str(), check->perFrame / 1e3,
                    "", Peaks()[check->config] / 1024.0);
    for (const char* name : {FAN_OUT_NAME, LARGE_INCLUDES_NAME})
        if (const Entry* e = Find(Measure::HostileRoute, "ours", name))
            std::printf("%-40s %10.1f %10s %10.1f\n", ("route, " + e->config).c_str(), e->perFrame / 1e3, "",
                        Peaks()[e->config] / 1024.0);
    for (const Entry* e : {few, many})
        if (e != nullptr) {
            std::printf("%-40s %10.1f", ("footplate run, " + e->config + " driver entries").c_str(), e->perFrame / 1e3);
            Cell(few, " %10.2f", few ? e->perFrame / few->perFrame : 0);
            std::printf("\n");
        }
}

fs::path ProgramFolder()
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

const char USAGE[] =
    "usage: footplate_bench [--plugin=ATS.dll] [--baseline=[NAME=]OTHER/ATS.dll]... [--examples=DIR] [benchmark options]\n"
    "  --plugin    the plug-in to measure (default: ATS.dll beside this program)\n"
    "  --baseline  another build of it, measured in the same run (for a before and after); may be repeated\n"
    "  --examples  the folder of example trains (default: the source tree's examples/)\n"
    "  --runs      write each run's line to this file instead, leaving only the table\n";

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fs::path here = ProgramFolder();
    std::vector<Plugin> plugins{{"floor", here / "bench_floor.dll"}, {"ours", here / "ATS.dll"}};
    fs::path examples = FOOTPLATE_SOURCE_DIR "/examples";
    std::ofstream runsFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--plugin=", 0) == 0) {
            plugins[1].library = arg.substr(9);
        } else if (arg.rfind("--baseline=", 0) == 0) {
            /* NAME=PATH names it in the table; a bare PATH is "baseline". */
            std::string value = arg.substr(11);
            size_t named = value.find('=');
            if (named == std::string::npos)
                plugins.push_back({"baseline", value});
            else
                plugins.push_back({value.substr(0, named), value.substr(named + 1)});
        } else if (arg.rfind("--examples=", 0) == 0) {
            examples = arg.substr(11);
        } else if (arg.rfind("--runs=", 0) == 0) {
            runsFile.open(arg.substr(7));
            if (!runsFile) {
                std::cerr << "footplate_bench: error: cannot write " << arg.substr(7) << "\n";
                return 2;
            }
        } else {
            std::cerr << "footplate_bench: error: unknown option " << arg << "\n" << USAGE;
            return 2;
        }
    }
    for (const Plugin& p : plugins) {
        if (!fs::exists(p.library)) {
            std::cerr << "footplate_bench: error: " << p.library.string() << ": no such library\n";
            return 2;
        }
    }

    std::vector<Config> frameConfigs;
    try {
        frameConfigs = FrameConfigs(examples, FOOTPLATE_SOURCE_DIR "/bench/busy.cfg");
    } catch (const std::exception& e) {
        std::cerr << "footplate_bench: error: " << e.what() << "\n";
        return 2;
    }
    std::vector<Config> initConfigs = frameConfigs;
    initConfigs.push_back({"all 113 keys", true, AllKeysFile(), {}});
    const Config hostile{"hostile 1 MiB", true, HostileFile(), {}};
    initConfigs.push_back(hostile);

    Register(Measure::Steady, plugins[0], frameConfigs[0], SteadyFrames);
    for (size_t p = 1; p < plugins.size(); ++p) {
        for (const Config& c : frameConfigs) {
            Register(Measure::Steady, plugins[p], c, SteadyFrames);
            Register(Measure::Worst, plugins[p], c, WorstFrames);
        }
        for (const Config& c : initConfigs)
            Register(Measure::Initialize, plugins[p], c, Initializes);
    }
    /* The simulated hour needs the tool beside this program; only our build runs it. */
    fs::path program = here / "footplate";
    if (fs::exists(program)) {
        for (const Config& c : frameConfigs) {
            if (c.name.rfind("examples/", 0) != 0)
                continue;
            for (Measure m : {Measure::Hour, Measure::HourTraced, Measure::HourAlone})
                Register(m, plugins[1], c, Hours, program, m)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
        }
        Register(Measure::Check, plugins[1], hostile, Checks, program, false)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        const std::string repeated = LinesTo("AWSAlrm.bmp=1\n", CHECK_HOSTILE_BYTES);
        const std::string longLines = LinesTo(std::string(999, 'x') + "\n", CHECK_HOSTILE_BYTES);
        for (bool json : {false, true})
            for (const auto& [name, bytes] : {std::pair{REPEATED_NAME, &repeated}, std::pair{LONG_LINES_NAME, &longLines}})
                Register(Measure::Check, plugins[1], Config{(json ? "--json " : "") + std::string(name), true, *bytes, {}},
                         Checks, program, json)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
        for (const char* name : {FAN_OUT_NAME, LARGE_INCLUDES_NAME})
            Register(Measure::HostileRoute, plugins[1], Config{name, true, "", {}}, HostileRoutes, program)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        for (const char* train : {"examples/emu", "examples/dmu", "examples/steam"})
            Register(Measure::FolderCheck, plugins[1], Config{train, true, "", {}}, FolderChecks, program)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        for (int entries : {FEW_ENTRIES, MANY_ENTRIES})
            Register(Measure::Entries, plugins[1], Config{std::to_string(entries), false, "", {}}, EntryRuns, program,
                     entries)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    }

    /* The adapter under Mono, when it and its benchmark are built beside this program. */
    fs::path adapterBench = here / "openbve-bench" / "openbve_bench.exe";
    if (fs::exists(adapterBench) && fs::exists(here / "openbve" / "Footplate.dll") &&
        plugins[1].library == here / "ATS.dll") {
        for (const Config& c : frameConfigs)
            benchmark::RegisterBenchmark(("openbve/ours/" + c.name).c_str(), OpenBveFrames, adapterBench,
                                         here / "openbve", c)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kNanosecond);
    }

    /* The generated routes, in a folder of their own for the run. */
    char routeFolder[] = "/tmp/footplate-routes-XXXXXX";
    if (mkdtemp(routeFolder) == nullptr) {
        std::cerr << "footplate_bench: error: cannot make a folder for the routes\n";
        return 2;
    }
    std::ofstream(fs::path(routeFolder) / "stations.txt") << "BveTs Station List 2.00\ns, S, 08:00:00, 08:01:00\n";
    for (const char* format : {"csv", "rw", "bve5"}) {
        const fs::path file = fs::path(routeFolder) / (std::string("route.") + format);
        std::ofstream(file) << GeneratedRoute(format);
        Register(Measure::Route, plugins[1], Config{format, true, "", file}, RouteReads)
            ->Unit(benchmark::kMillisecond);
    }

    {
        const fs::path example = FOOTPLATE_SOURCE_DIR "/examples/routes/ashby-brockwell.csv";
        const fs::path lengthened = fs::path(routeFolder) / "long.csv";
        std::ofstream(lengthened) << LongRoute(ReadFile(example));
        for (const Config& c : {Config{"example", true, "", example}, Config{"20,000 sections", true, "", lengthened}})
            Register(Measure::RouteFrames, plugins[1], c, RouteFrameRuns)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }

    TableReporter reporter(!runsFile.is_open() && isatty(STDOUT_FILENO));
    if (runsFile.is_open()) {
        reporter.SetOutputStream(&runsFile);
        reporter.SetErrorStream(&runsFile);
    }
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& e) {
        std::cerr << "footplate_bench: error: " << e.what() << "\n";
        return 1;
    }
    PrintTable(plugins, frameConfigs, initConfigs);
    std::error_code ec;
    fs::remove_all(routeFolder, ec);
    benchmark::Shutdown();
    return 0;
}
