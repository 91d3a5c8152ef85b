/*
** Reading files and writing standard output (see files.h).
*/
#include "files.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#endif

namespace footplate {

bool ReadFileToString(const std::filesystem::path& path, std::string* contents)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    contents->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::filesystem::path PathOf(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void UseBinaryOutput()
{
#if defined(_WIN32)
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

} // namespace footplate
