/*
** Reading route files and finding the files they name; see route_file.h.
*/
#include "route_file.h"

#include "common/files.h"

#include <filesystem>
#include <vector>

namespace footplate {

namespace fs = std::filesystem;

namespace {

// Folds only A to Z. Every other byte, those of multi-byte UTF-8 letters included, passes
// unchanged, so names that differ in the case of an accented letter do not match.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    // Equal lengths let the loop below use a's index on b.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

/* One name without "??": the path it leads to. */
std::string Combine(const std::string& folder, const std::string& name, bool& casefold)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs one step past the end so that the last part is closed like the others; "a//b\c" gives
    // a, b and c.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (i > start)
                parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    std::string path = folder;
    bool matching = true;   /* once a part is missing the rest is taken as written: there is nothing to match */
    for (const std::string& part : parts) {
        // A part of n dots climbs n - 1 folders: "." adds nothing, "..." adds "../../". It is
        // never looked up in a listing.
        if (part.find_first_not_of('.') == std::string::npos) {
            for (size_t up = 1; up < part.size(); ++up)
                path += "../";
            continue;
        }
        /* The entry of this very name, else the first of another letter case, from the folder's
           listing: so a name is found as it is on the disc, on every file system. */
        std::string found = part;
        if (matching) {
            bool exact = false, folded = false;
            std::error_code ec;
            // An empty path is listed as ".", the working folder. A folder that cannot be listed
            // leaves both flags false, so the part counts as missing.
            for (fs::directory_iterator it(PathOf(path.empty() ? "." : path), ec), end; !ec && it != end && !exact;
                 it.increment(ec)) {
                const std::string entry = Utf8(it->path().filename());
                if (entry == part) {
                    exact = true;
                    found = entry;
                } else if (!folded && SameIgnoringCase(entry, part)) {
                    // The search goes on after this match, since an exact entry may still follow
                    // and must win.
                    folded = true;
                    found = entry;
                }
            }
            matching = exact || folded;
            casefold = casefold || (!exact && folded);
        }
        path += found + "/";
    }
    // Each step leaves a "/" behind for the next one to append to; the last is taken off. Without
    // parts the folder keeps its own.
    if (!path.empty() && path.back() == '/' && !parts.empty())
        path.pop_back();
    return path;
}

} // namespace

bool ReadRouteFile(const std::string& path, std::string& bytes, std::string& why)
{
    return ReadInputFile(PathOf(path), bytes, why, MAX_ROUTE_FILE_BYTES, "route file");
}

std::string FolderOf(const std::string& file)
{
    // The separator stays on, because Combine appends names straight to the folder.
    const size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

bool FindRouteFile(const std::string& folder, const std::string& name, std::string& path, std::string& why,
                   bool& casefold)
{
    casefold = false;
    std::vector<std::string> choices;
    for (size_t start = 0;;) {
        const size_t at = name.find("??", start);
        std::string choice = name.substr(start, at == std::string::npos ? std::string::npos : at - start);
        const size_t first = choice.find_first_not_of(" \t"), last = choice.find_last_not_of(" \t");
        // A blank choice is kept as an empty string, so it is refused below rather than skipped.
        choices.push_back(first == std::string::npos ? std::string() : choice.substr(first, last - first + 1));
        if (at == std::string::npos)
            break;
        start = at + 2;
    }
    for (size_t i = 0; i < choices.size(); ++i) {
        const std::string& c = choices[i];
        if (c.empty()) {
            why = "names no file";
            return false;
        }
        // Pairs of question marks are already split off, so only a single "?" can be caught here.
        if (c.find_first_of(":*?\"<>|") != std::string::npos) {
            why = "holds a character no file name may (: * ? \" < > |)";
            return false;
        }
        bool folded = false;
        path = Combine(folder, c, folded);
        std::error_code ec;
        // The last choice is taken without asking whether it exists, so the caller has a path to
        // open or to name in an error.
        if (i + 1 == choices.size() || fs::exists(PathOf(path), ec)) {
            // Tells of the chosen path only; letter case met in earlier choices is dropped.
            casefold = folded;
            return true;
        }
    }
    return true;
}

} // namespace footplate
