/*
** What a program leaves in the file system is removed on every way it can
** end, not only on a normal return: a train folder (the plug-in's copy and
** its ATS.cfg in a temporary directory) or an output's part-written file
** would otherwise stay behind when the user interrupts a run (SIGINT,
** SIGTERM, SIGHUP; Ctrl+C or a closed console on Windows) or when the
** plug-in crashes inside a call (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT;
** an unhandled exception on Windows).
**
**   RemoveLeftoversOnAbnormalExit  installs the handlers; a program calls it
**                   once, before it makes anything to remove. Only a program
**                   does: a library never takes over a process's signals.
**   MarkForRemoval  a path the handlers remove (a file, or an empty folder
**                   once the paths marked after it are gone); returns a mark,
**                   or NO_MARK when the path cannot be held (too long, or
**                   every slot taken): the normal paths still remove it.
**   UnmarkForRemoval  the path is no longer the handlers' to remove (it has
**                   been removed, committed, or handed to the user).
**
**   MarkLoadedLibrary, UnmarkLoadedLibrary  (Windows) a library loaded from
**                   a marked path: Windows deletes no file of a loaded
**                   library, so the handlers unload it first.
**
** The handlers remove the marked paths, newest first, with nothing but the
** system's file calls, say on standard error why the program ended, and end
** it as the signal would have (so a shell sees the signal, and a debugger the
** fault). Marks are made and cleared on the main thread only.
**
** On Windows a console event comes on a thread of its own while the main
** thread runs on: the handler suspends the main thread and unloads the
** libraries on a further thread that it waits for a bounded time (an unload
** that would wait on a lock the suspended thread holds must not hang the
** program). Whatever still cannot be removed, and what a process killed
** outright leaves, is removed by the next program that installs the
** handlers: a train folder whose process no longer runs.
*/
#ifndef FOOTPLATE_EXIT_CLEANUP_H
#define FOOTPLATE_EXIT_CLEANUP_H

#include <filesystem>

namespace footplate {

constexpr int NO_MARK = -1;

/* program: the name the handlers' line on standard error begins with. */
void RemoveLeftoversOnAbnormalExit(const char* program);
int MarkForRemoval(const std::filesystem::path& path);
void UnmarkForRemoval(int mark);
int MarkLoadedLibrary(void* module);
void UnmarkLoadedLibrary(int mark);

} // namespace footplate

#endif
