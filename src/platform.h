/*
** The operating-system services the plug-in uses, and nothing more: the
** library's own file path, and a read-only file read in blocks.
** platform_win32.cpp implements them with the Windows kernel's wide-character
** calls, platform_posix.cpp with dladdr and open/read/close.
*/
#ifndef FOOTPLATE_PLATFORM_H
#define FOOTPLATE_PLATFORM_H

#include <cstdint>

#if defined(_WIN32)
typedef wchar_t PathChar;      /* so that any folder name can be held */
#else
typedef char PathChar;
#endif

typedef intptr_t PlatformFile;
#define PLATFORM_NO_FILE ((PlatformFile)-1)

/* Writes the full path of the module that holds this code into buf, of room
   characters, NUL-terminated. Returns its length, or room when it does not
   fit, or 0 when there is no path. */
int PlatformModulePath(PathChar* buf, int room);

/* Opens an existing file for reading, others may read it too; PLATFORM_NO_FILE on failure. */
PlatformFile PlatformOpenRead(const PathChar* path);

/* Reads up to room bytes into buf; returns the count delivered, which may be
   fewer than asked for, and 0 at the end of the file or on an error. */
int PlatformRead(PlatformFile f, unsigned char* buf, int room);

/* The number of read requests made so far, for the reader's tests. */
long PlatformReadCalls();

void PlatformClose(PlatformFile f);

#endif
