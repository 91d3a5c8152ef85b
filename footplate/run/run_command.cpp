/*
** footplate run SCENARIO.toml [--plugin PATH] [--trace FILE.csv] [--report FILE.html] [--calls FILE]
**     [--quiet | --summary] [--verbose] [--no-causes]:
** reads the scenario, checks the plug-in library, and runs it with the
** outputs asked for. Every output is a RunSink on the same event stream; an
** output file takes its place only once the run has ended (see OutputFile),
** and one that would overwrite an input is refused before anything runs.
*/
#include "commands.h"

#include "common/error.h"
#include "common/files.h"
#include "library_kind.h"
#include "log.h"
#include "report.h"
#include "run.h"
#include "scenario.h"
#include "trace.h"
#include "twin/lockstep.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#if defined(_WIN32)
#  include <windows.h>
#endif

namespace footplate {

namespace fs = std::filesystem;

namespace {

struct RunOptions {
    std::string scenario;
    std::string plugin;
    std::string trace;
    std::string report;
    std::string calls;
    bool        quiet = false;
    bool        summary = false;
    bool        verbose = false;
    bool        noCauses = false;   /* the library runs alone: nobody is named as holding a handle */
};

/* The folder of this program's own file. */
fs::path ProgramFolder()
{
#if defined(_WIN32)
    wchar_t buffer[32768];
    DWORD n = GetModuleFileNameW(nullptr, buffer, sizeof buffer / sizeof buffer[0]);
    return fs::path(std::wstring(buffer, n)).parent_path();
#else
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
#endif
}

/* The plug-in beside the program, as in a build folder, else in the release
   archive's folder for the program's word size. */
fs::path DefaultPlugin(std::string& looked)
{
    const fs::path folder = ProgramFolder();
    const fs::path candidates[] = {folder / "ATS.dll",
                                   folder / (sizeof(void*) == 8 ? "win64" : "win32") / "ATS.dll"};
    std::error_code ec;
    for (const fs::path& c : candidates) {
        if (fs::is_regular_file(c, ec))
            return c;
        looked += (looked.empty() ? "" : ", ") + Utf8(c);
    }
    return {};
}

void Print(const std::string& line)
{
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

/* The plug-in library to drive: the one named, else the default; throws Error when there is none. */
fs::path ChosenPlugin(const RunOptions& o)
{
    if (o.plugin.empty()) {
        std::string looked;
        fs::path plugin = DefaultPlugin(looked);
        if (plugin.empty())
            throw Error("footplate", 0, "no ATS.dll beside this program (looked for " + looked +
                                            "); name the plug-in with --plugin");
        return plugin;
    }
    fs::path plugin = PathOf(o.plugin);
    std::error_code ec;
    if (!fs::is_regular_file(plugin, ec))
        throw Error(o.plugin, 0, "no plug-in library here");
    return plugin;
}

/* The configuration the plug-in reads when the scenario names none: the one of
   its own name beside it, as in a train folder; empty when there is none. */
fs::path BesideConfig(const fs::path& plugin)
{
    fs::path config = fs::path(plugin).replace_extension(".cfg");
    std::error_code ec;
    if (!fs::is_regular_file(config, ec))
        config.clear();
    return config;
}

/* A trace estimated past this many bytes is announced before the run: a
   long run at short frames fills a disk without a word otherwise. */
constexpr double TRACE_NOTICE_BYTES = 4e9;

/* The trace's size, estimated from its columns and frames: bytes. */
double TraceBytes(const Scenario& s, bool causes)
{
    /* time, location and speed with their decimals, six handles, who holds three of them ("driver"),
       then each channel (a sound stops at -10000). */
    double row = 12 + 12 + 8 + 6 * 3 + (causes ? 3 * 7 : 0);
    for (const Channel& c : s.fitting.channels)
        row += c.sound ? 7 : 2;
    return row * (static_cast<double>(s.durationMs / s.frameMs) + 1);
}

/* Throws Error when an output names one of the run's inputs or another
   output. Files are compared by identity, so another spelling of the same
   file, or a link to it, is found too. */
void RefuseClashes(const RunOptions& o, const Scenario& scenario, const fs::path& plugin)
{
    std::vector<std::pair<fs::path, std::string>> taken = {
        {PathOf(o.scenario), "the scenario"}, {scenario.config, "the scenario's configuration"},
        {plugin, "the plug-in"}, {scenario.trainDatFile, "the train's train.dat"}};
    for (const std::string& file : scenario.route.files)
        taken.push_back({PathOf(file), file == scenario.route.file ? "the route" : "a file the route reads"});
    const std::pair<const std::string*, const char*> outputs[] = {
        {&o.trace, "also the trace"}, {&o.report, "also the report"}, {&o.calls, "also the call list"}};
    for (const auto& [name, what] : outputs) {
        if (name->empty())
            continue;
        const fs::path path = PathOf(*name);
        for (const auto& [input, inputWhat] : taken)
            if (!input.empty() && SameFile(path, input))
                throw Error(*name, 0, "is " + inputWhat + "; an output never overwrites an input or another output");
        taken.push_back({path, what});
    }
}

/* The call list's file, and the list that writes to it, begun with the
   configuration and the trace's columns, so that a replay of the calls can
   write the same trace. */
struct CallsOutput {
    OutputFile file;
    CallList   list;

    CallsOutput(const std::string& name, const Scenario& scenario)
        : file(PathOf(name), name), list([this](const char* data, size_t size) { file.Write(data, size); })
    {
        if (!scenario.config.empty())
            list.Line("config " + Utf8(fs::absolute(scenario.config)));
        for (const Channel& c : scenario.fitting.channels)
            list.Line(std::string("channel ") + (c.sound ? "sound " : "panel ") + std::to_string(c.index) + " " +
                      c.name);
    }
};

int Run(const RunOptions& o)
{
    UseBinaryOutput();
    std::string pluginName = o.plugin;
    try {
        const fs::path plugin = ChosenPlugin(o);
        if (pluginName.empty())
            pluginName = Utf8(plugin);
        const std::string mismatch = LibraryMismatch(ReadLibraryKind(plugin));
        if (!mismatch.empty())
            throw Error(pluginName, 0, mismatch);
        const Scenario scenario = ReadScenario(o.scenario, BesideConfig(plugin));
        if (o.noCauses && scenario.causesLine > 0)
            throw Error(o.scenario, scenario.causesLine,
                        "who holds a handle is not known with --no-causes, so this cannot be checked");
        RefuseClashes(o, scenario, plugin);

        /* Every output is made before the run, so one that cannot be written runs nothing;
           each takes the place of the file it names only once the run has ended. */
        std::vector<std::unique_ptr<RunSink>> outputs;
        outputs.push_back(std::make_unique<LogSink>(
            stdout, o.quiet ? LogDetail::Quiet : o.summary ? LogDetail::Summary : LogDetail::Full, o.verbose));
        TraceSink* trace = nullptr;
        if (!o.trace.empty()) {
            outputs.push_back(std::make_unique<TraceSink>(PathOf(o.trace), o.trace));
            trace = static_cast<TraceSink*>(outputs.back().get());
            if (TraceBytes(scenario, !o.noCauses) > TRACE_NOTICE_BYTES)
                Print(o.trace + ": note: the trace will take about " +
                      std::to_string(std::llround(TraceBytes(scenario, !o.noCauses) / 1e9)) + " GB (" +
                      std::to_string(scenario.durationMs / scenario.frameMs + 1) + " frames)");
        }
        ReportSink* report = nullptr;
        if (!o.report.empty()) {
            outputs.push_back(std::make_unique<ReportSink>(o.report, o.verbose));
            report = static_cast<ReportSink*>(outputs.back().get());
        }
        std::vector<RunSink*> sinks;
        for (auto& output : outputs)
            sinks.push_back(output.get());
        const std::unique_ptr<CallsOutput> calls =
            o.calls.empty() ? nullptr : std::make_unique<CallsOutput>(o.calls, scenario);

        const RunSummary summary =
            RunScenario(scenario, plugin, pluginName, sinks, !o.noCauses, calls ? &calls->list : nullptr);
        if (!scenario.route.findings.empty()) {
            size_t warnings = 0;
            for (const RouteFinding& f : scenario.route.findings)
                warnings += f.severity == "warning";
            const size_t notes = scenario.route.findings.size() - warnings;
            Print(scenario.route.file + ": note: the route has " + std::to_string(warnings) +
                  (warnings == 1 ? " warning and " : " warnings and ") + std::to_string(notes) +
                  (notes == 1 ? " note" : " notes") + "; footplate route " + scenario.route.file + " lists them");
        }
        if (trace != nullptr)
            trace->Commit();
        if (report != nullptr)
            report->Commit();
        if (calls != nullptr)
            calls->file.Commit();
        return summary.failed > 0 ? EXIT_FAILED : EXIT_OK;
    } catch (const Error& e) {
        return ReportError(e);
    } catch (const LockstepDifference& e) {
        std::fflush(stdout);
        const int status = ReportError(Error("footplate", 0, "the plug-in at " + pluginName +
                                                                 " does not behave as this version of footplate (" +
                                                                 e.what() + ")"));
        Print("footplate: note: --no-causes runs it alone, without naming who holds the handles");
        return status;
    } catch (const std::exception& e) {
        return ReportError(Error(pluginName, 0, e.what()));
    }
}

} // namespace

void AddRunCommand(CLI::App& app, int& status)
{
    auto options = std::make_shared<RunOptions>();
    CLI::App* run = app.add_subcommand("run", "drive the plug-in through a scripted run and show what the cab shows");
    /* A Unix path such as /tmp/a.toml is a scenario, not a Windows-style option, under Wine too. */
    run->allow_windows_style_options(false);
    run->add_option("scenario", options->scenario, "the scenario file (TOML)")->required();
    run->add_option("--plugin", options->plugin,
                    "the plug-in library to drive (default: the ATS.dll beside this program)");
    run->add_option("--trace", options->trace, "write one CSV row per frame to this file");
    run->add_option("--report", options->report, "write the run's report, a page with its timeline, to this HTML file");
    run->add_option("--calls", options->calls,
                    "write every call made to the plug-in to this file, one line each (docs/scenario.md)");
    CLI::Option* quiet = run->add_flag("--quiet", options->quiet, "print only failed expectations and the summary");
    run->add_flag("--summary", options->summary,
                  "print only the route's stations, signals and limits as passed, and the expectations")
        ->excludes(quiet);
    run->add_flag("--verbose", options->verbose, "show the wiper's and the raindrops' steps in the log and the report's too")->excludes(quiet);
    run->add_flag("--no-causes", options->noCauses,
                  "run the plug-in alone, without footplate's own copy beside it that names who holds each handle");
    run->callback([options, &status] { status = Run(*options); });
}

} // namespace footplate
