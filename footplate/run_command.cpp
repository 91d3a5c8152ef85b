/*
** footplate run SCENARIO.toml [--plugin PATH] [--trace FILE.csv] [--report FILE.html] [--calls FILE] [--quiet]:
** reads the scenario, checks the plug-in library, and runs it with the
** outputs asked for. Every output is a RunSink on the same event stream; an
** output file takes its place only once the run has ended (see OutputFile),
** and one that would overwrite an input is refused before anything runs.
*/
#include "commands.h"

#include "files.h"
#include "library_kind.h"
#include "log.h"
#include "plugin_host.h"
#include "report.h"
#include "run.h"
#include "scenario.h"
#include "trace.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#  include <windows.h>
#else
#  include <unistd.h>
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

std::string Utf8(const fs::path& p)
{
    std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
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

/* A trace estimated past this many bytes is announced before the run: a
   long run at short frames fills a disk without a word otherwise. */
constexpr double TRACE_NOTICE_BYTES = 4e9;

void Print(const std::string& line)
{
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

int Fail(const std::string& where, const std::string& what)
{
    Print(where + ": error: " + what);
    return EXIT_UNUSABLE;
}

/* Why an output path may not be used: it is one of the run's inputs, or the
   other output. Empty when it may. Files are compared by identity, so
   another spelling of the same file, or a link to it, is found too. */
std::string OutputClash(const fs::path& output, const std::vector<std::pair<fs::path, std::string>>& taken)
{
    for (const auto& [path, what] : taken)
        if (!path.empty() && SameFile(output, path))
            return "is " + what + "; an output never overwrites an input or another output";
    return "";
}

/* The trace's size, estimated from its columns and frames: bytes. */
double TraceBytes(const Scenario& s)
{
    /* time, location and speed with their decimals, six handles, then each channel (a sound stops at -10000). */
    double row = 12 + 12 + 8 + 6 * 3;
    for (const Channel& c : s.fitting.channels)
        row += c.sound ? 7 : 2;
    return row * (static_cast<double>(s.durationMs / s.frameMs) + 1);
}

int Run(const RunOptions& o)
{
#if defined(_WIN32)
    /* The same bytes as on Linux: no carriage returns added to the log. */
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    fs::path plugin;
    if (o.plugin.empty()) {
        std::string looked;
        plugin = DefaultPlugin(looked);
        if (plugin.empty())
            return Fail("footplate", "no ATS.dll beside this program (looked for " + looked +
                                         "); name the plug-in with --plugin");
    } else {
        plugin = PathOf(o.plugin);
        std::error_code ec;
        if (!fs::is_regular_file(plugin, ec))
            return Fail(o.plugin, "no plug-in library here");
    }
    const std::string pluginName = o.plugin.empty() ? Utf8(plugin) : o.plugin;
    const std::string mismatch = LibraryMismatch(ReadLibraryKind(plugin));
    if (!mismatch.empty())
        return Fail(pluginName, mismatch);

    /* With no configuration named, the plug-in reads the one of its own name beside it, as in a train folder. */
    fs::path besideConfig = fs::path(plugin).replace_extension(".cfg");
    std::error_code ec;
    if (!fs::is_regular_file(besideConfig, ec))
        besideConfig.clear();

    Scenario scenario;
    try {
        scenario = ReadScenario(o.scenario, besideConfig);
    } catch (const ScenarioError& e) {
        Print(e.what());
        return EXIT_UNUSABLE;
    }

    const fs::path tracePath = PathOf(o.trace), reportPath = PathOf(o.report);
    std::vector<std::pair<fs::path, std::string>> taken = {
        {PathOf(o.scenario), "the scenario"}, {scenario.config, "the scenario's configuration"},
        {plugin, "the plug-in"}};
    if (!o.trace.empty()) {
        if (std::string clash = OutputClash(tracePath, taken); !clash.empty())
            return Fail(o.trace, clash);
        taken.push_back({tracePath, "also the trace"});
    }
    if (!o.report.empty()) {
        if (std::string clash = OutputClash(reportPath, taken); !clash.empty())
            return Fail(o.report, clash);
        taken.push_back({reportPath, "also the report"});
    }
    const fs::path callsPath = PathOf(o.calls);
    if (!o.calls.empty())
        if (std::string clash = OutputClash(callsPath, taken); !clash.empty())
            return Fail(o.calls, clash);

    std::vector<std::unique_ptr<RunSink>> outputs;
    outputs.push_back(std::make_unique<LogSink>(stdout, o.quiet));
    TraceSink* trace = nullptr;
    try {
        if (!o.trace.empty()) {
            auto file = std::make_unique<TraceSink>(tracePath, o.trace);
            trace = file.get();
            outputs.push_back(std::move(file));
        }
    } catch (const OutputError& e) {
        Print(e.what());
        return EXIT_UNUSABLE;
    }
    if (trace != nullptr && TraceBytes(scenario) > TRACE_NOTICE_BYTES)
        Print(o.trace + ": note: the trace will take about " + std::to_string(std::llround(TraceBytes(scenario) / 1e9)) +
              " GB (" + std::to_string(scenario.durationMs / scenario.frameMs + 1) + " frames)");
    ReportSink* report = nullptr;
    if (!o.report.empty()) {
        auto page = std::make_unique<ReportSink>();
        std::string error;
        if (!page->Open(o.report, error))
            return Fail(o.report, error);
        report = page.get();
        outputs.push_back(std::move(page));
    }
    std::vector<RunSink*> sinks;
    for (auto& output : outputs)
        sinks.push_back(output.get());
    std::unique_ptr<OutputFile> callsFile;
    std::unique_ptr<CallList> calls;
    if (!o.calls.empty()) {
        try {
            callsFile = std::make_unique<OutputFile>(callsPath, o.calls);
        } catch (const OutputError& e) {
            Print(e.what());
            return EXIT_UNUSABLE;
        }
        calls = std::make_unique<CallList>(
            [file = callsFile.get()](const char* data, size_t size) { file->Write(data, size); });
    }

    try {
        if (calls != nullptr) {
            /* The configuration and the trace's columns, so that a replay of the calls can write the same trace. */
            if (!scenario.config.empty())
                calls->Line("config " + Utf8(fs::absolute(scenario.config)));
            for (const Channel& c : scenario.fitting.channels)
                calls->Line(std::string("channel ") + (c.sound ? "sound " : "panel ") + std::to_string(c.index) + " " +
                            c.name);
        }
        RunSummary summary = RunScenario(scenario, plugin, sinks, calls.get());
        /* Only a run that ended replaces what the outputs name. */
        if (trace != nullptr)
            trace->Commit();
        if (report != nullptr)
            report->Commit();
        if (callsFile != nullptr)
            callsFile->Commit();
        return summary.failed > 0 ? EXIT_FAILED : EXIT_OK;
    } catch (const OutputError& e) {
        Print(e.what());
        return EXIT_UNUSABLE;
    } catch (const TrainFolderError& e) {
        return Fail("footplate", e.what());
    } catch (const PluginLoadError& e) {
        if (!e.entry.empty())
            return Fail(pluginName, "the plug-in lacks the entry point " + e.entry);
        return Fail(pluginName, "cannot be loaded: " + e.reason);
    } catch (const std::exception& e) {
        return Fail(pluginName, e.what());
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
    run->add_flag("--quiet", options->quiet, "print only failed expectations and the summary");
    run->callback([options, &status] { status = Run(*options); });
}

} // namespace footplate
