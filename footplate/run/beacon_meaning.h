/*
** What a beacon meant to the plug-in as the train passed it, in the words
** the report labels it with: its name from the plug-in's table of beacon
** types (src/beacons.h) and what it did, decided as the plug-in's beacon
** handlers decide it from the beacon, the speed and the configuration.
*/
#ifndef FOOTPLATE_RUN_BEACON_MEANING_H
#define FOOTPLATE_RUN_BEACON_MEANING_H

#include "common/plugin_config.h"

#include <cstdint>
#include <string>

namespace footplate {

/* "AWS, signal 0: warning", "rain 70", "door side left". speedKmh is the
   speed the plug-in saw last, at the frame before the beacon's event. */
std::string BeaconMeaning(int32_t type, int32_t signal, int32_t data, double speedKmh, const ConfigValues& values);

} // namespace footplate

#endif
