/*
** The parts of docs/scenario.md made from the tool's own tables, so the
** page cannot drift from what the scenario reader takes: each stands
** between two marker lines, and the rest of the page is written by hand.
*/
#ifndef FOOTPLATE_RUN_SCENARIO_DOC_H
#define FOOTPLATE_RUN_SCENARIO_DOC_H

#include <string>

namespace footplate {

/* The page with the table of beacon types (name, number, meaning, from
   src/beacons.h) written afresh between its markers; the page as it is when
   it has no markers. */
std::string WithBeaconTypes(const std::string& page);

} // namespace footplate

#endif
