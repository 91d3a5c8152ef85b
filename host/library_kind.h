/*
** What a plug-in library file is built for, read from its header before any
** attempt to load it: a loader's own message for a library of the wrong
** platform or word size says little, so the host says it plainly. A file
** cut short (a copy or a download that did not finish) is found here too,
** from the headers' own account of where its parts lie: a loader maps such a
** file and faults on the missing part instead of refusing it.
*/
#ifndef FOOTPLATE_LIBRARY_KIND_H
#define FOOTPLATE_LIBRARY_KIND_H

#include <cstdint>
#include <filesystem>
#include <string>

namespace footplate {

enum class LibraryFormat {
    Unreadable,   /* the file cannot be opened or read */
    Unknown,      /* neither a Windows DLL nor an ELF shared object */
    Windows,      /* a PE image */
    Linux,        /* an ELF image */
};

struct LibraryKind {
    LibraryFormat format = LibraryFormat::Unknown;
    int           bits = 0;        /* 32 or 64; 0 when not known */
    bool          x86 = false;     /* i386 or x86-64, the machines the plug-in is built for */
    bool          dotNet = false;  /* a .NET assembly (openBVE's adapter), which no native loader runs */
    uint64_t      size = 0;        /* bytes in the file */
    uint64_t      promised = 0;    /* bytes its headers say it holds, at least; past size: cut short */
};

/* Reads the kind of the library at path from its first bytes. */
LibraryKind ReadLibraryKind(const std::filesystem::path& path);

/* The kind of library this program can load: its own platform and word size. */
LibraryKind OwnLibraryKind();

/* Empty when a library of this kind can be loaded here; otherwise why not,
   in words for the user ("a 64-bit Windows library; this footplate.exe drives
   32-bit plug-ins (use footplate64.exe)"). */
std::string LibraryMismatch(const LibraryKind& kind);

} // namespace footplate

#endif
