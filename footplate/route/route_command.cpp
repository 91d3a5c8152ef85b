/*
** footplate route FILE [--json] [--strict] [--encoding NAME]: reads the route
** and prints its listing, then its findings, or one JSON object with both.
** A route with errors prints each on the error stream and nothing else, and
** exits with 2; with --strict a route with warnings exits with 1.
*/
#include "commands.h"
#include "common/files.h"
#include "route.h"
#include "route_output.h"

#include <cstdio>
#include <memory>

namespace footplate {

void AddRouteCommand(CLI::App& app, int& status)
{
    struct Options {
        std::string file;
        std::string encoding;
        bool        json = false;
        bool        strict = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* route = app.add_subcommand("route", "List what a train running over a CSV, RW or BVE 5 route meets");
    route->add_option("FILE", options->file, "the route file")->required();
    route->add_flag("--json", options->json, "print one JSON object instead of the listing");
    route->add_flag("--strict", options->strict, "exit with 1 when the route has warnings");
    route->add_option("--encoding", options->encoding,
                      "the route's text encoding (shift_jis, windows-1252, utf-8, ...) instead of each file's own");
    route->callback([options, &status] {
        UseBinaryOutput();
        const RouteReading reading = ReadRoute(options->file, RouteOptions{options->encoding});
        if (!reading.errors.empty()) {
            for (const std::string& e : reading.errors)
                std::fprintf(stderr, "%s\n", e.c_str());
            status = EXIT_UNUSABLE;
            return;
        }
        const std::string text = options->json ? RouteJson(reading.route, reading.route.findings)
                                               : RouteListing(reading.route) + FindingsListing(reading.route.findings);
        std::fwrite(text.data(), 1, text.size(), stdout);
        bool warned = false;
        for (const RouteFinding& f : reading.route.findings)
            warned = warned || f.severity == "warning";
        status = options->strict && warned ? EXIT_FAILED : EXIT_OK;
    });
}

} // namespace footplate
