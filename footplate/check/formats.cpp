/*
** The three forms of a check's report: text lines for editors, one JSON
** object, and the table of values.
*/
#include "check.h"

#include "check_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

namespace footplate {

// Renders a CheckResult, which it only reads, as one string in any of three forms. The editor text
// and the JSON walk the diagnostics in the order they are stored, each building its entries
// through a small helper, and the text ends with a count. The JSON and the table walk the values
// by key index, so result.values must hold OPTION_COUNT entries in key order.
std::string DiagnosticLine(const std::string& place, const Diagnostic& d)
{
    std::string line = place;
    if (d.line > 0)
        line += ':' + std::to_string(d.line);
    line += ": " + d.severity + ": " + d.message;
    if (!d.code.empty())
        line += " [" + d.code + ']';
    return line + '\n';
}

std::string CountLine(const std::string& place, int errors, int warnings)
{
    return place + ": " + std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
           (warnings == 1 ? " warning\n" : " warnings\n");
}

void AddDiagnosticJson(nlohmann::ordered_json& entry, const Diagnostic& d)
{
    entry["line"] = d.line > 0 ? nlohmann::ordered_json(d.line) : nlohmann::ordered_json(nullptr);
    entry["severity"] = d.severity;
    entry["message"] = d.message;
    if (!d.code.empty())
        entry["code"] = d.code;
}

std::string FormatDiagnostics(const std::string& file, const CheckResult& result)
{
    std::string out;
    for (const Diagnostic& d : result.diagnostics)
        out += DiagnosticLine(file, d);
    return out + CountLine(file, result.Errors(), result.Warnings());
}

std::string FormatJson(const std::string& file, const CheckResult& result)
{
    nlohmann::ordered_json doc;
    doc["file"] = file;
    // Set as an array first, so a result without diagnostics gives [] and not null.
    doc["diagnostics"] = nlohmann::ordered_json::array();
    for (const Diagnostic& d : result.diagnostics) {
        nlohmann::ordered_json entry;
        AddDiagnosticJson(entry, d);
        if (d.more > 0)
            entry["more"] = d.more;
        doc["diagnostics"].push_back(entry);
    }
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (int k = 0; k < OPTION_COUNT; ++k) {
        const EffectiveValue& v = result.values[k];
        values[KeyText(k)] = {{"values", v.values},
                              {"line", v.line > 0 ? nlohmann::ordered_json(v.line) : nlohmann::ordered_json(nullptr)}};
    }
    doc["values"] = values;
    // The replace handler puts U+FFFD for invalid UTF-8, where the default handler would throw on
    // such bytes from the checked file.
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string FormatValues(const std::string& file, const CheckResult& result)
{
    size_t width = 0;
    for (int k = 0; k < OPTION_COUNT; ++k)
        width = std::max(width, KeyText(k).size());
    std::ostringstream out;
    out << "What the plug-in holds after reading " << file << ":\n";
    for (int k = 0; k < OPTION_COUNT; ++k) {
        const EffectiveValue& v = result.values[k];
        std::string list = ListOf(v.values);
        // The width is the longest key's, so this unsigned subtraction cannot wrap; a list of 5
        // characters gets 7 spaces, one of 12 or more gets 1.
        out << KeyText(k) << std::string(width + 2 - KeyText(k).size(), ' ') << list
            << std::string(list.size() < 12 ? 12 - list.size() : 1, ' ')
            << (v.line > 0 ? "line " + std::to_string(v.line) : std::string("default")) << '\n';
    }
    return out.str();
}

} // namespace footplate
