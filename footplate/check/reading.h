/*
** A configuration file as the plug-in's reader reads it: each line it reads,
** placed on its line of the file, with the key it matched and the values it
** stored. An observer of the reader follows it and hands each file line (a
** line and the pieces a line longer than the reader stores is read as) to the
** checks as soon as it is read, so that what is kept does not grow with the file.
*/
#ifndef FOOTPLATE_CHECK_READING_H
#define FOOTPLATE_CHECK_READING_H

#include "confload.h"

#include <array>
#include <cstdint>
#include <functional>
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

/* The pieces of one file line as read: the first, then its continuations. */
using FileLine = std::vector<ReadLine>;

struct Reading {
    const std::string*              bytes;
    size_t                          cursor = 0;       /* where the reader's next line begins */
    FileLine                        current;          /* the file line being read */
    std::function<void(const FileLine&)> read;        /* is given each file line once it is read whole */
    std::string                     firstLine;        /* the text of the reader's first line */
    size_t                          linesRead = 0;    /* the reader's lines, pieces included */
    size_t                          lastLength = 0;   /* of the reader's last line */
    int                             lastLine = 0;     /* the file line of the reader's last line */
    std::array<int, OPTION_COUNT>   setOn{};          /* the file line that last set each key; 0 none */
    /* Where the file lines are counted up to: lines before counted, started at lineStart. */
    size_t                          counted = 0;
    int                             lineNumber = 1;
    size_t                          lineStart = 0;
};

/* A reading of bytes, the whole file, none of it read yet; set its read before the reader starts. */
Reading StartReading(const std::string& bytes);

/* The observer that follows the plug-in's reader through reading; reading must outlive it. */
ConfigObserver ObserverOf(Reading& reading);

/* Hands the last file line to read, once the reader has stopped. */
void FinishReading(Reading& reading);

/* The 1-based file line that holds the byte at offset, and where that line
   begins. Offsets are asked for in increasing order, so the file is counted once. */
int LineAt(Reading& r, size_t offset);

} // namespace footplate

#endif
