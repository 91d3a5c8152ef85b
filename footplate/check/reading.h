/*
** A configuration file as the plug-in's reader read it: every line it read,
** placed on its line of the file, with the key it matched and the values it
** stored. An observer of the reader fills it as the reader goes.
*/
#ifndef FOOTPLATE_CHECK_READING_H
#define FOOTPLATE_CHECK_READING_H

#include "confload.h"

#include <cstdint>
#include <string>
#include <vector>

namespace footplate {

/* One line as the plug-in's reader read it, and what it made of it. */
struct StoredValue {
    int32_t value;
    int     from, end;      /* the characters it came from, as offsets in the line */
};
struct ReadLine {
    std::string              text;          /* the bytes stored, a NUL included */
    size_t                   offset;        /* where they begin in the file */
    int                      line;          /* the file line they belong to */
    bool                     continuation;  /* the rest of a line longer than the reader stores */
    int                      key = -1;      /* the key it set, or -1 */
    std::vector<StoredValue> values;
};

struct Reading {
    const std::string*    bytes;
    size_t                cursor = 0;       /* where the reader's next line begins */
    std::vector<size_t>   lineStarts;       /* offset of each file line */
    std::vector<ReadLine> lines;
};

/* A reading of bytes, the whole file, with its lines found and none read yet. */
Reading StartReading(const std::string& bytes);

/* The observer that fills reading as the plug-in's reader goes; reading must outlive it. */
ConfigObserver ObserverOf(Reading& reading);

/* The 1-based file line that holds the byte at offset. */
int LineAt(const Reading& r, size_t offset);

} // namespace footplate

#endif
