/*
** footplate check on a train folder: the folder read as openBVE reads it,
** and the mistakes between its files (codes FP200 and up): which plug-in it
** loads and whether any simulator will, the plug-in's configuration checked
** as a file alone, the panel against the elements the configuration
** writes, the sounds against those it plays, and train.dat against what
** the configuration assumes.
*/
#ifndef FOOTPLATE_TRAIN_FOLDER_CHECK_H
#define FOOTPLATE_TRAIN_FOLDER_CHECK_H

#include "check/check.h"

#include <filesystem>
#include <string>
#include <vector>

namespace footplate {

/* The findings of one file of the folder ("" for the folder as a whole). */
struct FileFindings {
    std::string             file;          /* relative to the folder, with "/" */
    std::vector<Diagnostic> diagnostics;   /* in line order, each followed by its notes */
};

/* One sound the plug-in can play, and what the driver will hear of it. */
struct HeardSound {
    int         index;
    std::string sound;   /* "AWS horn" */
    std::string how;     /* "loops" or "once" */
    std::string file;    /* the file attached, as named; "" for none */
    std::string heard;   /* "heard", or why not */
};

struct FolderCheck {
    std::vector<std::string>  summary;   /* what openBVE makes of the folder, one line each */
    std::vector<FileFindings> files;
    std::vector<HeardSound>   sounds;
    bool                      hasConfiguration = false;
    std::string               configurationFile;   /* relative to the folder */
    CheckResult               configuration;       /* its values, for --values and --json */
    int Errors() const;
    int Warnings() const;
};

/* Reads and checks the train folder at folder. Throws Error ("FOLDER: error:
   is a folder with no train.dat, ats.cfg or train.xml in it", the folder as
   path gives it) for a folder that holds nothing of a train. */
FolderCheck CheckTrainFolder(const std::filesystem::path& folder);

/* The report as text and as JSON; name is the folder as the user gave it. */
std::string FormatFolderText(const std::string& name, const FolderCheck& check);
std::string FormatFolderJson(const std::string& name, const FolderCheck& check);

/* Leaves out the findings of the given codes, with their notes. */
void IgnoreFolderCodes(FolderCheck& check, const std::vector<std::string>& codes);

/* EXIT_OK, or EXIT_FAILED with errors (or warnings when strict). */
int FolderStatus(const FolderCheck& check, bool strict);

} // namespace footplate

#endif
