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

std::string FormatDiagnostics(const std::string& file, const CheckResult& result)
{
    std::ostringstream out;
    for (const Diagnostic& d : result.diagnostics) {
        out << file;
        if (d.line > 0)
            out << ':' << d.line;
        out << ": " << d.severity << ": " << d.message;
        if (!d.code.empty())
            out << " [" << d.code << ']';
        out << '\n';
    }
    int errors = result.Errors(), warnings = result.Warnings();
    out << file << ": " << errors << (errors == 1 ? " error, " : " errors, ") << warnings
        << (warnings == 1 ? " warning\n" : " warnings\n");
    return out.str();
}

std::string FormatJson(const std::string& file, const CheckResult& result)
{
    nlohmann::ordered_json doc;
    doc["file"] = file;
    doc["diagnostics"] = nlohmann::ordered_json::array();
    for (const Diagnostic& d : result.diagnostics) {
        nlohmann::ordered_json entry;
        entry["line"] = d.line > 0 ? nlohmann::ordered_json(d.line) : nlohmann::ordered_json(nullptr);
        entry["severity"] = d.severity;
        entry["message"] = d.message;
        if (!d.code.empty())
            entry["code"] = d.code;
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
        out << KeyText(k) << std::string(width + 2 - KeyText(k).size(), ' ') << list
            << std::string(list.size() < 12 ? 12 - list.size() : 1, ' ')
            << (v.line > 0 ? "line " + std::to_string(v.line) : std::string("default")) << '\n';
    }
    return out.str();
}

} // namespace footplate
