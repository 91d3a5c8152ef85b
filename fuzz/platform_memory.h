/*
** The fuzz build's stand-in for the platform services: the library's path is
** a fixed name, and its ATS.cfg is a buffer in memory that the target sets
** before each run. No file is touched, so runs are fast and any number of
** fuzzers may run side by side.
*/
#ifndef FOOTPLATE_PLATFORM_MEMORY_H
#define FOOTPLATE_PLATFORM_MEMORY_H

#include <cstddef>
#include <cstdint>

/* The bytes the next configuration read delivers (kept by reference, not
   copied); null for no file at all. */
void SetMemoryConfig(const uint8_t* bytes, size_t size);

#endif
