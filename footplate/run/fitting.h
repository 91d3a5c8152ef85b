/*
** What a configuration fits: the panel elements and sounds it places and the
** key numbers it names, read from ATS.cfg with the plug-in's own reader, so
** the tool sees the file exactly as the plug-in will. A scenario names
** elements, sounds and keys through this.
**
** Names are configuration keys without their "=" ("AWSAlrm.bmp"); a key that
** places several elements takes "#2", "#3" ... for the second and later ones
** ("CarDrsOpenLeft,Rght.bmp#2", "RainDrop1.bmp#3").
*/
#ifndef FOOTPLATE_FITTING_H
#define FOOTPLATE_FITTING_H

#include "events.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace footplate {

struct Fitting {
    std::string                       configName;  /* the file's name as messages show it; empty: none */
    std::vector<std::vector<int32_t>> values;      /* every key's values, in key-table order */
    std::vector<Channel>              channels;    /* every fitted element, then every fitted sound, by index */
};

/* Reads a configuration's bytes, as the plug-in reads the file; an empty
   configName gives the defaults (no file). */
Fitting ReadFitting(const std::string& bytes, const std::string& configName);

/* The index of a panel element (sound false) or sound (sound true) named by
   its key or by its index ("10"). Throws Error with why the name cannot be
   used, for the caller to place. */
int FindChannel(const Fitting& fitting, std::string_view name, bool sound);

/* The key number named by a key name (S, A1 ... L) or a configuration key
   ("AWSAckn.key", with or without its "="). Throws Error with why not, for the caller to place. */
int32_t FindKey(const Fitting& fitting, std::string_view name);

/* The word for a sound command, as scenarios and logs write it: stop, loop,
   play, continue (what the simulator leaves after a play), or the number. */
std::string SoundWord(int32_t command);

} // namespace footplate

#endif
