/*
** The tool's error (see error.h).
*/
#include "error.h"

#include "exit_status.h"

#include <cstdio>

namespace footplate {

namespace {

std::string Line(const std::string& file, int line, const std::string& message)
{
    return file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": error: " + message;
}

} // namespace

// The bare message is kept beside the composed what(), so At can place it again without doubling
// the prefix.
Error::Error(const std::string& file, int line, const std::string& message)
    : std::runtime_error(Line(file, line, message)), message_(message)
{
}

Error::Error(const std::string& message) : std::runtime_error(message), message_(message) {}

int ReportError(const Error& error)
{
    const std::string line = std::string(error.what()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return EXIT_UNUSABLE;
}

} // namespace footplate
