/*
** The one driver of the plug-in's own configuration reader (src/confload,
** compiled into the tool): every part of the tool that needs to know what
** an ATS.cfg holds reads it through here, so it sees the file exactly as the
** plug-in will at the start of a run.
**
** The reader keeps its store in the plug-in's file-level state; each call
** here fills it, copies it out and scraps it again, so calls do not share
** anything and the store is empty between them.
*/
#ifndef FOOTPLATE_COMMON_PLUGIN_CONFIG_H
#define FOOTPLATE_COMMON_PLUGIN_CONFIG_H

#include "atsplugin.h"
#include "confload.h"

#include <cstdint>
#include <string>
#include <vector>

namespace footplate {

/* Every key's list of values in key-table order (OptionKey), first value first; never empty. */
using ConfigValues = std::vector<std::vector<int32_t>>;

/* A panel element or sound index the plug-in writes to: 0 to 255; any other
   value (-1 by custom) is not fitted. */
inline bool Fitted(int32_t index)
{
    return index >= 0 && index < ATS_ARRAY_SIZE;
}

/* The values the plug-in holds with no ATS.cfg: every key's default. */
ConfigValues DefaultConfigValues();

/* Reads a configuration's bytes exactly as the plug-in reads a file of them;
   observer, when given, is told of each line, key and value as the reader goes. */
ConfigValues ReadConfigValues(const std::string& bytes, const ConfigObserver* observer = nullptr);

} // namespace footplate

#endif
