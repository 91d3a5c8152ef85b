/*
** footplate check: what the plug-in will make of an ATS.cfg.
**
** The file is read twice over the same bytes: once by the plug-in's own
** reader (ReadConfigFile, with an observer that records each line it reads,
** the key it matched and each value it stored), which alone decides the
** effective values; and once as plain bytes, so that each line the reader saw
** can be placed on its line of the file and the lines it never saw can be
** named. The findings come from comparing the two: what the author wrote and
** what the reader made of it. Each kind of finding has a code (FP1xx), one
** message, and notes that say what the plug-in does instead.
*/
#include "check.h"

#include "common/exit_status.h"
#include "common/files.h"
#include "check_text.h"
#include "common/plugin_config.h"
#include "common/text.h"
#include "line_checks.h"
#include "reading.h"
#include "value_checks.h"

#include <algorithm>

namespace footplate {

namespace {

/* The findings of a severity, those summarised in a shown one included. */
int CountOf(const std::vector<Diagnostic>& diagnostics, const char* severity)
{
    int count = 0;
    for (const Diagnostic& d : diagnostics)
        if (d.severity == severity)
            count += 1 + d.more;
    return count;
}

/* A train folder's ats.cfg, which names the plug-in's library and sets no key, given in place of the plug-in's ATS.cfg. */
void TrainFolderFile(const std::filesystem::path& file, const Reading& reading, Findings& out)
{
    const std::string named = TrimLeft(WithoutCarriageReturn(reading.firstLine));
    if (!NamesLibrary(named) || std::any_of(reading.setOn.begin(), reading.setOn.end(), [](int line) { return line != 0; }))
        return;
    /* The library's path as the simulator takes it, from the train folder, with Windows' separators. A
       path that is no path here (not UTF-8 on Windows) is named as written. */
    std::string relative = named;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const bool absolute = relative.size() > 1 && (relative[1] == ':' || relative[0] == '/');
    const std::string notThePlugins =
        "this is the train's ats.cfg, not the plug-in's ATS.cfg: it only names the plug-in, " + QuoteEscaped(named);
    std::filesystem::path config;
    try {
        config = absolute ? PathOf(relative) : (file.parent_path() / PathOf(relative)).lexically_normal();
        config.replace_extension(".cfg");
        config.make_preferred();
    } catch (const std::exception&) {
        Note(out.Add(1, Code::FP106, notThePlugins), 1, "the plug-in reads its keys from the ATS.cfg beside that library");
        return;
    }
    const bool sameFile = config.parent_path() == file.lexically_normal().parent_path() &&
                          Lower(Utf8(config.filename())) == Lower(Utf8(file.filename()));
    if (sameFile) {
        Finding& f = out.Add(1, Code::FP106,
                             "this file is both the train's ats.cfg and the plug-in's ATS.cfg: it names the plug-in "
                             "beside it, " + QuoteEscaped(named) + ", and sets no key");
        Note(f, 1, "the plug-in reads this same file, so every key keeps its default and every system is off");
        return;
    }
    std::error_code ec;
    const bool exists = std::filesystem::is_regular_file(config, ec);
    Note(out.Add(1, Code::FP106, notThePlugins), 1, "the plug-in reads its keys from " + QuoteEscaped(Utf8(config)) +
                   (exists ? "; check that file" : ", which does not exist, so every system of the plug-in is off"));
}

} // namespace

int CheckResult::Errors() const
{
    return CountOf(diagnostics, "error");
}

int CheckResult::Warnings() const
{
    return CountOf(diagnostics, "warning");
}

CheckResult CheckConfig(const std::filesystem::path& file)
{
    CheckResult result;
    std::string bytes, reason;
    if (!ReadInputFile(file, bytes, reason))
        throw Error(Utf8(file), 0, reason);
    Findings findings;
    const bool utf16 = SavedAsUtf16(bytes);
    Reading reading = StartReading(bytes);
    LineChecks lines(reading, findings);
    reading.read = [&](const FileLine& line) {
        if (!utf16)
            lines.Check(line);
    };
    const ConfigObserver observer = ObserverOf(reading);
    const ConfigValues read = ReadConfigValues(bytes, &observer);
    FinishReading(reading);

    for (int k = 0; k < OPTION_COUNT; ++k) {
        result.values[k].values = read[k];
        result.values[k].line = reading.setOn[static_cast<size_t>(k)];
    }
    if (utf16) {
        CheckUtf16(bytes, result.values, findings);
    } else {
        lines.Finish();
        TrainFolderFile(file, reading, findings);
        CheckValues(result.values, findings);
    }
    result.diagnostics = findings.InLineOrder();
    return result;
}

void IgnoreCodes(CheckResult& result, const std::vector<std::string>& codes)
{
    std::vector<Diagnostic> kept;
    bool dropping = false;
    for (const Diagnostic& d : result.diagnostics) {
        if (!d.code.empty())
            dropping = std::find(codes.begin(), codes.end(), d.code) != codes.end();
        if (!dropping)
            kept.push_back(d);
    }
    result.diagnostics = std::move(kept);
}

int CheckStatus(const CheckResult& result, bool strict)
{
    if (result.Errors() > 0 || (strict && result.Warnings() > 0))
        return EXIT_FAILED;
    return EXIT_OK;
}

} // namespace footplate
