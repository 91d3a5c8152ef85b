/*
** The one place the route readers touch the file system: reading a whole
** file with a bound on its size, and naming a file that another one refers to.
** Every route file, included file and station list is read through
** ReadRouteFile, so a shared bounded reader can take its place here alone.
*/
#ifndef FOOTPLATE_ROUTE_FILE_H
#define FOOTPLATE_ROUTE_FILE_H

#include <cstddef>
#include <string>

namespace footplate {

/* The largest route file read, bytes: far above any real route, far below what a machine can hold. */
constexpr size_t MAX_ROUTE_FILE_BYTES = 64u << 20;

/* Reads the regular file at path (UTF-8) into bytes. False, with why ("cannot
   be opened", "is not a regular file", "is larger than 64 MiB"), when it
   cannot. */
bool ReadRouteFile(const std::string& path, std::string& bytes, std::string& why);

/* The file named by name in a command of the file from: beside it unless name
   is absolute. A backslash is a folder separator on every build, as route
   authors on Windows write them; the result uses "/", so it reads the same
   everywhere. */
std::string BesideFile(const std::string& from, const std::string& name);

} // namespace footplate

#endif
