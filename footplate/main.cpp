/*
** footplate: the train author's tool. main parses the command line and hands
** over to the subcommand named; each subcommand sets the exit status (see
** commands.h), unless standard output could not be written.
*/
#include "commands.h"
#include "common/files.h"

#include <cstdio>

namespace {

/* Every subcommand, in the order --help lists them. */
const footplate::AddCommand SUBCOMMANDS[] = {
    footplate::AddRunCommand,
    footplate::AddCheckCommand,
    footplate::AddKeysCommand,
    footplate::AddRouteCommand,
};

} // namespace

int main(int argc, char** argv)
{
    /* An interrupted run, or a plug-in that crashes, leaves no train folder or part-written output behind. */
    footplate::RemoveLeftoversOnAbnormalExit("footplate");
    CLI::App app{"footplate: see and test what the Footplate plug-in does, without the simulator"};
    app.set_version_flag("--version", "footplate " FOOTPLATE_VERSION);
    app.require_subcommand(1);
    int status = footplate::EXIT_OK;
    // Options begin with "-" on every build, so that a path beginning with "/" is a path under Wine too.
    app.allow_windows_style_options(false);
    for (footplate::AddCommand add : SUBCOMMANDS)
        add(app, status);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here with 0; a usage mistake is unusable input.
        const int shown = app.exit(e);
        status = e.get_exit_code() == 0 ? shown : footplate::EXIT_UNUSABLE;
    }
    // What was printed but never reached its file is a failure, whatever the command found;
    // a command that already failed with a message for it is not told twice.
    std::string error;
    if (!footplate::StandardOutputWritten(error)) {
        if (status != footplate::EXIT_UNUSABLE)
            std::fprintf(stderr, "%s\n", error.c_str());
        return footplate::EXIT_UNUSABLE;
    }
    return status;
}
