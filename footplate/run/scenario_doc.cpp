/*
** The generated parts of docs/scenario.md (see scenario_doc.h).
*/
#include "scenario_doc.h"

#include "beacons.h"

namespace footplate {

namespace {

// Searched for byte for byte, newline included, so a page whose marker line differs in any
// character counts as having no markers.
const char* const BEGIN_MARK = "<!-- The beacon types: made by scripts/make-docs.sh from src/beacons.h. -->\n";
const char* const END_MARK = "<!-- End of the beacon types. -->\n";

std::string BeaconTypesTable()
{
    std::string table = "| name | number | what the plug-in does with it |\n|---|---|---|\n";
    for (const BeaconType& b : BEACON_TYPES)
        table += "| `\"" + std::string(b.name) + "\"` | " + std::to_string(b.type) + " | " + b.meaning + " |\n";
    return table;
}

} // namespace

std::string WithBeaconTypes(const std::string& page)
{
    const size_t begin = page.find(BEGIN_MARK);
    const size_t end = page.find(END_MARK);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return page;
    // Both markers stay in the result, since the cut begins after the first and ends before the
    // second; the next run finds them again and replaces the table instead of adding another.
    const size_t tableStart = begin + std::char_traits<char>::length(BEGIN_MARK);
    return page.substr(0, tableStart) + BeaconTypesTable() + page.substr(end);
}

} // namespace footplate
