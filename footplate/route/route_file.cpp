/*
** Reading route files with a bound on their size; see route_file.h.
*/
#include "route_file.h"

#include <filesystem>
#include <fstream>

namespace footplate {

namespace fs = std::filesystem;

bool ReadRouteFile(const std::string& path, std::string& bytes, std::string& why)
{
    const fs::path p(std::u8string(path.begin(), path.end()));
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    if (ec || !fs::exists(status)) {
        why = "cannot be opened";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        why = "is not a regular file";
        return false;
    }
    const uintmax_t size = fs::file_size(p, ec);
    if (ec || size > MAX_ROUTE_FILE_BYTES) {
        why = ec ? "cannot be opened" : "is larger than " + std::to_string(MAX_ROUTE_FILE_BYTES >> 20) + " MiB";
        return false;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    /* A file that shrank while read is read as far as it goes; one that grew, to its size when looked at. */
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        why = "cannot be read";
        return false;
    }
    return true;
}

std::string BesideFile(const std::string& from, const std::string& name)
{
    std::string n = name;
    for (char& c : n)
        if (c == '\\')
            c = '/';
    const bool absolute = (!n.empty() && n[0] == '/') || (n.size() >= 2 && n[1] == ':');
    if (absolute)
        return n;
    const size_t slash = from.find_last_of("/\\");
    return slash == std::string::npos ? n : from.substr(0, slash + 1) + n;
}

} // namespace footplate
