/*
** The plug-in's sounds as openBVE attaches files to them: sound.xml's <ATS>
** block when sound.xml parses (it replaces the whole table, the six
** defaults too), else sound.cfg's [Ats] (or [Plugin]) lines "N = file" over
** the six defaults (0 ats.wav, 1 atscnt.wav, 2 ding.wav, 3 toats.wav,
** 4 toatc.wav, 5 eb.wav, each when the train folder has it).
*/
#ifndef FOOTPLATE_TRAIN_SOUNDS_H
#define FOOTPLATE_TRAIN_SOUNDS_H

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace footplate {

/* A file attached to one plug-in sound index. */
struct AttachedSound {
    std::filesystem::path source;   /* the sound file that attaches it; empty for a default */
    int         line = 0;
    std::string name;               /* the file as named */
    std::filesystem::path file;     /* as found; empty when it is not there */
};

struct SoundTable {
    std::filesystem::path file;     /* sound.xml or sound.cfg as used; empty for neither */
    bool        xmlBlock = false;   /* sound.xml's <ATS> block replaced the table */
    int         xmlBlockLine = 0;
    std::map<int, AttachedSound> attached;   /* by index; the last line of an index wins */
    std::vector<std::string> droppedDefaults;   /* default files in the folder that an <ATS> block set aside */
};

SoundTable ReadSounds(const std::filesystem::path& folder);

/* The default file of index 0 to 5, or null. */
const char* DefaultSound(int index);

} // namespace footplate

#endif
