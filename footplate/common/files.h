/*
** The tool's files: every input it reads and every output it writes goes
** through here, so that no author's file is lost and every bad path has one
** defined outcome.
**
**   ReadInputFile   one bounded reading of an input (a scenario, a
**                   configuration): a regular file of at most INPUT_LONGEST
**                   bytes, read whole, or the reason it cannot be, for a
**                   message that names the file.
**   OutputFile      an output that appears whole or not at all: written to a
**                   file of its own beside the target, renamed over the target
**                   only when every write and the close succeeded, removed on
**                   every other path. A target that exists and is not a
**                   regular file (a device such as /dev/null) is written in
**                   place and never renamed over or removed. The file of its
**                   own is removed at an abnormal exit too (exit_cleanup.h).
**   SameFile        whether two paths name one file, by its identity.
**   StandardOutputWritten  flushes standard output and tells whether every
**                   write to it reached its file.
**   UseBinaryOutput standard output and error as bytes, on Windows too.
**
** An output that cannot be written throws the tool's Error (error.h).
*/
#ifndef FOOTPLATE_COMMON_FILES_H
#define FOOTPLATE_COMMON_FILES_H

#include "error.h"
#include "exit_cleanup.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace footplate {

/* The largest input read, bytes. A scenario of a day's running or a fully
   commented ATS.cfg is a few hundred KiB; a file past this is not one the
   author meant (/dev/zero, a log, a disk image) and would only exhaust memory. */
constexpr std::uintmax_t INPUT_LONGEST = 32u << 20;

/* A path from the command line's UTF-8 text. */
std::filesystem::path PathOf(std::string_view utf8);

/* A path as UTF-8 text, as messages show it. */
std::string Utf8(const std::filesystem::path& path);

/* Makes standard output and standard error write bytes as given: the Windows
   builds add no carriage returns, so they print what the native one does. */
void UseBinaryOutput();

/* Reads the file at path into bytes, at most longest of them (kind names
   what such a file is, for the message when it is larger). On failure
   returns false with reason saying what is wrong with the file in words that
   follow its name ("is a folder, not a file", "cannot be read: Permission
   denied"). */
bool ReadInputFile(const std::filesystem::path& path, std::string& bytes, std::string& reason,
                   std::uintmax_t longest = INPUT_LONGEST, std::string_view kind = "scenario or configuration");

/* True when a and b name one file: the same device and inode (file index on
   Windows) when both exist, else the same name in one folder. */
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

class OutputFile {
public:
    /* Makes the output's own file beside path; throws Error (at name) when
       it cannot, and touches nothing that exists. */
    OutputFile(const std::filesystem::path& path, const std::string& name);
    /* Without Commit: the output's own file is removed, the target untouched. */
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /* Writes bytes; throws Error when the file cannot take them (a full disk). */
    void Write(const char* data, size_t size);
    void Write(std::string_view text) { Write(text.data(), text.size()); }

    /* Flushes and closes the file and puts it in the target's place; throws
       Error when any of that fails, leaving the target as it was. */
    void Commit();

private:
    [[noreturn]] void Fail(const std::string& what);
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path own_;     /* the file written; empty when writing the target in place */
    std::string           name_;
    std::FILE*            file_ = nullptr;
    int                   mark_ = NO_MARK;   /* own_, marked for removal at an abnormal exit */
    std::string           failure_;          /* what failed first; empty while every write has succeeded */
};

/* Flushes standard output; false when any write to it failed (a full disk,
   a closed pipe), and then error holds the line to print. */
bool StandardOutputWritten(std::string& error);

} // namespace footplate

#endif
