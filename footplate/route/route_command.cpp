/*
** footplate route FILE [--json]: reads the route and prints its listing or
** its JSON; a route with errors prints each on the error stream and nothing
** else, and exits with 2.
*/
#include "route_command.h"

#include "commands.h"
#include "route.h"
#include "route_output.h"

#include <cstdio>
#include <memory>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#endif

namespace footplate {

void AddRouteCommand(CLI::App& app, int& status)
{
    struct Options {
        std::string file;
        bool        json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* route = app.add_subcommand("route", "List what a train running over a CSV, RW or BVE 5 route meets");
    route->add_option("FILE", options->file, "the route file")->required();
    route->add_flag("--json", options->json, "print one JSON object instead of the listing");
    route->callback([options, &status] {
#if defined(_WIN32)
        /* The same bytes as on Linux: no carriage returns added. */
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
#endif
        const RouteReading reading = ReadRoute(options->file);
        if (!reading.errors.empty()) {
            for (const std::string& e : reading.errors)
                std::fprintf(stderr, "%s\n", e.c_str());
            status = EXIT_UNUSABLE;
            return;
        }
        const std::string text = options->json ? RouteJson(reading.route) : RouteListing(reading.route);
        std::fwrite(text.data(), 1, text.size(), stdout);
        status = EXIT_OK;
    });
}

} // namespace footplate
