/*
** The one place the route readers touch the file system: reading a whole
** file with a bound on its size (through the tool's one bounded reader), and
** finding a file that a route names the way the simulator finds it.
*/
#ifndef FOOTPLATE_ROUTE_FILE_H
#define FOOTPLATE_ROUTE_FILE_H

#include <cstddef>
#include <string>

namespace footplate {

/* The largest route file read, bytes: far above any real route, far below what a machine can hold. */
constexpr size_t MAX_ROUTE_FILE_BYTES = 64u << 20;

/* Reads the file at path (UTF-8) into bytes. False, with why in words that
   follow the file's name ("cannot be read: No such file or directory", "is a
   folder, not a file", "is 65 MiB, far larger than any route file ..."),
   when it cannot. */
bool ReadRouteFile(const std::string& path, std::string& bytes, std::string& why);

/* The folder of a file as ReadRoute names files in it: "dir/" for "dir/r.csv", "" for "r.csv". */
std::string FolderOf(const std::string& file);

/* Where a file a route names is, found as the simulator finds it: name is
   taken in folder (a ReadRoute folder, "" the working folder); "\" and "/"
   both separate its parts, empty parts and a leading separator count for
   nothing, "." is the folder itself, ".." one up, "..." two up; each part is
   the entry of that exact name, else the first whose name differs only in
   letter case; "a ?? b" is a when it exists, else b. False, with why, for a
   name the simulator refuses outright: none, or one holding : * ? " < > |.
   casefold is set when a part was found in another letter case. The result
   uses "/" and need not exist. */
bool FindRouteFile(const std::string& folder, const std::string& name, std::string& path, std::string& why,
                   bool& casefold);

} // namespace footplate

#endif
