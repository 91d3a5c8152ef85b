/*
** The fuzz process's scratch folder.
*/
#include "scratch_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <unistd.h>

namespace footplate {

namespace {

// Empty until the first write, which is how WriteScratch knows to create it.
std::filesystem::path folder;

// The error code overload keeps a failed removal from throwing during exit.
void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace

std::filesystem::path WriteScratch(const char* name, const uint8_t* data, size_t size)
{
    if (folder.empty()) {
        // The process id keeps fuzzers running side by side out of each other's files.
        folder = std::filesystem::temp_directory_path() / ("footplate-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::atexit(RemoveFolder);
    }
    std::filesystem::path path = folder / name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // The close is checked too, since buffered bytes may fail to reach the disk only then.
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
        std::fprintf(stderr, "%s: cannot write the input\n", path.c_str());
        std::abort();
    }
    return path;
}

} // namespace footplate
