/*
** A scratch file of the fuzz process's own, for the targets whose readers
** take a path: each input is written there before it is read.
*/
#ifndef FOOTPLATE_FUZZ_SCRATCH_FILE_H
#define FOOTPLATE_FUZZ_SCRATCH_FILE_H

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace footplate {

/* Writes the bytes to the file named name in this process's scratch folder
   (made on first use, removed at exit) and returns its path; aborts when it
   cannot, since a run that reads nothing would find nothing. */
std::filesystem::path WriteScratch(const char* name, const uint8_t* data, size_t size);

} // namespace footplate

#endif
