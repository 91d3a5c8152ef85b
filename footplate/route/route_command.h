/*
** footplate route FILE [--json]: what a train running over a route meets.
*/
#ifndef FOOTPLATE_ROUTE_COMMAND_H
#define FOOTPLATE_ROUTE_COMMAND_H

#include <CLI/CLI.hpp>

namespace footplate {

/* Adds the subcommand; its callback prints the route and sets status (0, or 2 when the route has errors). */
void AddRouteCommand(CLI::App& app, int& status);

} // namespace footplate

#endif
