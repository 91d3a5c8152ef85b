/*
** The subcommands of the footplate program. Each Add...Command adds its
** subcommand to the command line; the subcommand's callback runs it and sets
** the exit status. main only wires them together.
*/
#ifndef FOOTPLATE_COMMANDS_H
#define FOOTPLATE_COMMANDS_H

#include <CLI/CLI.hpp>

namespace footplate {

/* Exit statuses shared by every subcommand. */
constexpr int EXIT_OK = 0;       /* everything held */
constexpr int EXIT_FAILED = 1;   /* an expectation or a check failed */
constexpr int EXIT_UNUSABLE = 2; /* an input could not be used; nothing was run */

/* footplate run SCENARIO.toml: drives the plug-in through a scripted run. */
void AddRunCommand(CLI::App& app, int& status);
/* footplate check FILE [--json] [--strict] | --values FILE: what the plug-in makes of an ATS.cfg. */
void AddCheckCommand(CLI::App& app, int& status);
/* footplate keys [WORD] [--markdown]: the reference of every key. */
void AddKeysCommand(CLI::App& app, int& status);

} // namespace footplate

#endif
