/*
** The checker: reads an ATS.cfg with the plug-in's own reader (src/confload,
** compiled into the tool, with an observer) and explains what the plug-in
** will make of it: every line it reads, the key each line sets, the values it
** holds afterwards, and each finding, with its line and a stable code.
*/
#ifndef FOOTPLATE_CHECK_H
#define FOOTPLATE_CHECK_H

#include "common/error.h"
#include "confload.h"
#include "findings.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace footplate {

/* What a key holds after the file is read. */
struct EffectiveValue {
    std::vector<int32_t> values;   /* the key's list, first value first */
    int                  line;     /* the line that set it; 0 for its default */
};

struct CheckResult {
    std::vector<Diagnostic>                     diagnostics;   /* findings in line order, each followed by its notes */
    std::array<EffectiveValue, OPTION_COUNT>    values;
    int Errors() const;
    int Warnings() const;
};

/* Reads and checks one configuration file. Throws Error ("FILE: error: is a
   folder, not a file", the file as path gives it) when it cannot be read. */
CheckResult CheckConfig(const std::filesystem::path& file);

/* The report as text (FILE:LINE: severity: message [code]), as JSON, and as a table of values. */
std::string FormatDiagnostics(const std::string& file, const CheckResult& result);
std::string FormatJson(const std::string& file, const CheckResult& result);
std::string FormatValues(const std::string& file, const CheckResult& result);

/* The parts of those reports a train folder's check shares: one finding's line
   ("PLACE:LINE: severity: message [code]"), the closing count ("PLACE: 1 error, 2
   warnings"), and one finding's JSON fields (line, severity, message, code) added to entry. */
std::string DiagnosticLine(const std::string& place, const Diagnostic& d);
std::string CountLine(const std::string& place, int errors, int warnings);
void AddDiagnosticJson(nlohmann::ordered_json& entry, const Diagnostic& d);

/* Leaves out the findings of the given codes, with their notes: the author has seen them and means it. */
void IgnoreCodes(CheckResult& result, const std::vector<std::string>& codes);

/* The exit status of a check: EXIT_OK, or EXIT_FAILED with errors (or warnings when strict). */
int CheckStatus(const CheckResult& result, bool strict);

} // namespace footplate

#endif
