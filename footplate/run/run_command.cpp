/*
** footplate run SCENARIO.toml [--plugin PATH] [--trace FILE.csv] [--report FILE.html] [--quiet]:
** reads the scenario, checks the plug-in library, and runs it with the
** outputs asked for. Every output is a RunSink on the same event stream.
*/
#include "commands.h"

#include "library_kind.h"
#include "log.h"
#include "plugin_host.h"
#include "report.h"
#include "run.h"
#include "scenario.h"
#include "trace.h"

#include <cstdio>
#include <filesystem>
#include <memory>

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

int Fail(const std::string& where, const std::string& what)
{
    std::string line = where + ": error: " + what + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return EXIT_UNUSABLE;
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
        plugin = fs::path(std::u8string(o.plugin.begin(), o.plugin.end()));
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
        std::string line = std::string(e.what()) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        return EXIT_UNUSABLE;
    }

    std::vector<std::unique_ptr<RunSink>> outputs;
    outputs.push_back(std::make_unique<LogSink>(stdout, o.quiet));
    try {
        if (!o.trace.empty())
            outputs.push_back(std::make_unique<TraceSink>(fs::path(std::u8string(o.trace.begin(), o.trace.end()))));
    } catch (const std::runtime_error& e) {
        return Fail(o.trace, e.what());
    }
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

    try {
        RunSummary summary = RunScenario(scenario, plugin, sinks);
        if (report != nullptr && !report->Error().empty())
            return Fail(o.report, report->Error());
        return summary.failed > 0 ? EXIT_FAILED : EXIT_OK;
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
    run->add_flag("--quiet", options->quiet, "print only failed expectations and the summary");
    run->callback([options, &status] { status = Run(*options); });
}

} // namespace footplate
