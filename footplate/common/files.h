/*
** Files as the tool reads and writes them: bytes as they are, paths as the
** user wrote them (UTF-8 on every build), and a standard output that writes
** exactly the bytes given, so that every build prints the same.
*/
#ifndef FOOTPLATE_COMMON_FILES_H
#define FOOTPLATE_COMMON_FILES_H

#include <filesystem>
#include <string>

namespace footplate {

/* Reads the whole file at path into contents. False when it cannot be opened
   or read whole, or is a folder; the caller says what that means for its input. */
bool ReadFileToString(const std::filesystem::path& path, std::string* contents);

/* The path of a name as the user wrote it, in UTF-8, on every build. */
std::filesystem::path PathOf(const std::string& utf8);

/* A path as UTF-8 text, as messages show it. */
std::string Utf8(const std::filesystem::path& path);

/* Makes standard output and standard error write bytes as given: the Windows
   builds add no carriage returns, so they print what the native one does. */
void UseBinaryOutput();

} // namespace footplate

#endif
