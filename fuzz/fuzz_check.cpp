/*
** Fuzz target: footplate check. The input is the whole ATS.cfg; the checker
** reads it and writes its report as text, as JSON and as the table of
** values, which must never crash, hang or grow without bound. A readable file
** has a value for every key.
*/
#include "check/check.h"
#include "scratch_file.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::filesystem::path path = footplate::WriteScratch("ATS.cfg", data, size);
    footplate::CheckResult result;
    try {
        result = footplate::CheckConfig(path);
    } catch (const footplate::Error&) {
        std::fprintf(stderr, "a file that exists was not read\n");
        std::abort();
    }
    for (const footplate::EffectiveValue& v : result.values) {
        if (v.values.empty()) {
            std::fprintf(stderr, "a key holds no value\n");
            std::abort();
        }
    }
    footplate::FormatDiagnostics(path.string(), result);
    footplate::FormatValues(path.string(), result);
    /* The JSON report must be a JSON object (parse throws on anything else). */
    if (!nlohmann::json::parse(footplate::FormatJson(path.string(), result)).is_object()) {
        std::fprintf(stderr, "the JSON report is not an object\n");
        std::abort();
    }
    return 0;
}
