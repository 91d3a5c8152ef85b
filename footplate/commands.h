/*
** The subcommands of the footplate program. Each Add...Command adds its
** subcommand to the command line; the subcommand's callback runs it and sets
** the exit status (common/exit_status.h). main only wires them together.
*/
#ifndef FOOTPLATE_COMMANDS_H
#define FOOTPLATE_COMMANDS_H

#include "common/exit_status.h"

// CLI11's App and Option alone: its help formatter and configuration reader,
// which every file that included them would compile again for seconds, are
// compiled once, in third_party.cpp.
#include <CLI/App.hpp>

namespace footplate {

/* Adds one subcommand to the command line; its callback sets status (common/exit_status.h). */
using AddCommand = void (*)(CLI::App& app, int& status);

/* footplate run SCENARIO.toml: drives the plug-in through a scripted run. */
void AddRunCommand(CLI::App& app, int& status);
/* footplate check FILE [--json] [--strict] | --values FILE: what the plug-in makes of an ATS.cfg. */
void AddCheckCommand(CLI::App& app, int& status);
/* footplate keys [WORDS] [--markdown]: the reference of every key. */
void AddKeysCommand(CLI::App& app, int& status);
/* footplate route FILE [--json] [--strict] [--encoding NAME]: what a train running over a route meets. */
void AddRouteCommand(CLI::App& app, int& status);

} // namespace footplate

#endif
