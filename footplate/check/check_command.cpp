/*
** footplate check FILE [--json] [--strict] [--values] [--ignore CODES]: the
** subcommand's options and its wiring over the checker. A folder is checked
** as a train folder (train/folder_check.h).
*/
#include "check.h"

#include "commands.h"
#include "common/files.h"
#include "train/folder_check.h"

#include <cstdio>
#include <memory>

namespace footplate {

// Registers the subcommand and returns; the check itself runs later, when the parser calls the
// callback. status is captured by reference, so the caller's variable must outlive the parsing.
void AddCheckCommand(CLI::App& app, int& status)
{
    struct Options {
        std::string file;
        bool json = false;
        bool strict = false;
        bool values = false;
        std::vector<std::string> ignored;
    };
    // The option bindings refer to these fields and the callback reads them after this function
    // has returned. The callback's copy of the shared pointer keeps them alive until then; a plain
    // local would be gone.
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand("check", "Explain what the plug-in will make of an ATS.cfg, line by line");
    cmd->add_option("FILE", options->file, "the configuration file, or a train folder")->required();
    cmd->add_flag("--json", options->json, "print one JSON object: the findings and the value of every key");
    cmd->add_flag("--strict", options->strict, "fail on warnings too");
    cmd->add_flag("--values", options->values, "print the value of every key and the line that set it");
    /* One word after each --ignore, so that the file after it is not taken for a code. */
    cmd->add_option("--ignore", options->ignored, "leave out the findings of these codes (FP110,FP155 ...)")
        ->delimiter(',')
        ->allow_extra_args(false);
    cmd->callback([options, &status] {
        UseBinaryOutput();
        std::error_code ec;
        // With an error code the test does not throw: a path that does not exist, or cannot be
        // examined, counts as no folder and goes on to CheckConfig.
        if (std::filesystem::is_directory(PathOf(options->file), ec)) {
            FolderCheck check;
            try {
                check = CheckTrainFolder(PathOf(options->file));
            } catch (const Error& e) {
                status = ReportError(e);
                return;
            }
            // Must come before the formatting and FolderStatus, as both work from what is left in
            // check.
            IgnoreFolderCodes(check, options->ignored);
            // --json wins over --values. A folder without a configuration has no values to print,
            // so --values then falls back to the ordinary text report.
            std::string text = options->json ? FormatFolderJson(options->file, check)
                               : options->values && check.hasConfiguration
                                   ? FormatValues(check.configurationFile, check.configuration)
                                   : FormatFolderText(options->file, check);
            std::fwrite(text.data(), 1, text.size(), stdout);
            status = FolderStatus(check, options->strict);
            return;
        }
        CheckResult result;
        try {
            result = CheckConfig(PathOf(options->file));
        } catch (const Error& e) {
            status = ReportError(e);
            return;
        }
        // As for a folder, the codes are left out before the report and the exit status are made
        // from result.
        IgnoreCodes(result, options->ignored);
        std::string text = options->json     ? FormatJson(options->file, result)
                           : options->values ? FormatValues(options->file, result)
                                             : FormatDiagnostics(options->file, result);
        std::fwrite(text.data(), 1, text.size(), stdout);
        status = CheckStatus(result, options->strict);
    });
}

} // namespace footplate
