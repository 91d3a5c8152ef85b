/*
** Fuzz target: the scenario reader of footplate run. The input is the whole
** scenario file, read with the electric unit's example configuration as the
** default and beside it as "ATS.cfg" (the name the example scenarios give),
** and the reader tests' journey as "journey.cfg"; it must give a scenario or an Error ("file:line: error:
** ..."), never a crash, another exception, a hang or unbounded memory.
*/
#include "common/files.h"
#include "run/scenario.h"
#include "scratch_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

/* Puts a copy of a configuration of the repository in the scratch folder. */
void PlaceConfig(const char* name, const char* source)
{
    std::string bytes, reason;
    if (!footplate::ReadInputFile(source, bytes, reason))
        std::abort();
    footplate::WriteScratch(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlaceConfig("ATS.cfg", FOOTPLATE_SOURCE_DIR "/examples/emu/ATS.cfg");
    PlaceConfig("journey.cfg", FOOTPLATE_SOURCE_DIR "/tests/run/fixtures/journey.cfg");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::filesystem::path path = footplate::WriteScratch("scenario.toml", data, size);
    try {
        footplate::ReadScenario(path.string(), FOOTPLATE_SOURCE_DIR "/examples/emu/ATS.cfg");
    } catch (const footplate::Error& e) {
        /* The message starts with the file and a line number. */
        std::string message = e.what();
        if (message.rfind(path.string() + ":", 0) != 0) {
            std::fprintf(stderr, "scenario error without its file and line: %s\n", e.what());
            std::abort();
        }
    }
    return 0;
}
