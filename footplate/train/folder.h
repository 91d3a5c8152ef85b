/*
** A train folder's files as openBVE finds them, and the plug-in it loads.
**
**   FindInFolder    a relative path resolved as openBVE resolves it: "/" and
**                   "\" both separate, a part of dots goes up, and each part
**                   is matched exactly first, then in any letter case.
**   FindPlugin      which file names the plug-in (train.xml's <Plugin> over
**                   ats.cfg), what openBVE and BVE 4 each make of ats.cfg,
**                   and what the named file is.
*/
#ifndef FOOTPLATE_TRAIN_FOLDER_H
#define FOOTPLATE_TRAIN_FOLDER_H

#include <filesystem>
#include <string>
#include <vector>

namespace footplate {

/* Why a path cannot be resolved at all. */
enum class PathFault { None, DriveLetter, BadCharacter };

/* The file that path (relative to folder) names, as openBVE finds it; empty
   when there is none. fault tells a path openBVE refuses outright. */
std::filesystem::path FindInFolder(const std::filesystem::path& folder, const std::string& path,
                                   PathFault* fault = nullptr);

/* True when the file was found only by a match in another letter case. */
bool FoundInOtherCase(const std::filesystem::path& folder, const std::string& path);

/* What a plug-in file is built as. */
enum class PluginBinary {
    Missing,      /* no such file */
    Unreadable,   /* cannot be read, or cut short */
    Unknown,      /* no library */
    Win32,        /* a 32-bit Windows DLL */
    Win64,        /* a 64-bit Windows DLL */
    DotNet,       /* a .NET assembly: an openBVE plug-in such as the adapter */
    Linux,        /* an ELF shared object */
};

/* What a Win32-style name file (ats.cfg) gives under one host's rule. */
struct NameReading {
    std::string name;       /* the file name the host looks for, exactly */
    int         line = 0;   /* the line it comes from; 0 for the whole file joined */
    std::filesystem::path found;   /* the file it names; empty when not found */
    PathFault   fault = PathFault::None;
};

struct PluginReference {
    std::string source;           /* "train.xml", "ats.cfg" (as found in the folder), or "" for none */
    std::filesystem::path sourcePath;
    int         line = 0;         /* of the name in source */
    NameReading openBve;          /* the name openBVE takes */
    NameReading bve4;             /* ats.cfg's first line, as BVE 4 takes it */
    std::filesystem::path atsCfg; /* the ats.cfg BVE 4 reads; empty when the folder has none */
    std::vector<int> atsCfgLines; /* non-empty lines of a short ats.cfg, which openBVE joins */
    bool        joined = false;   /* openBVE joined the whole file (260 characters or fewer) */
    std::filesystem::path trainXmlMissed;   /* train.xml named a file that is not there */
    std::string trainXmlName;
    int         trainXmlLine = 0;
    PluginBinary binary = PluginBinary::Missing;
    std::filesystem::path configuration;    /* the plug-in's own ATS.cfg, beside it; empty when none */
    std::string configurationName;          /* the name the plug-in reads, beside it */
};

/* Finds the plug-in of the train folder as openBVE does. */
PluginReference FindPlugin(const std::filesystem::path& folder);

/* What the file at path is. */
PluginBinary ReadPluginBinary(const std::filesystem::path& path);

/* path relative to folder, with "/", as messages name a file of the folder. */
std::string InFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

} // namespace footplate

#endif
