/*
** The line-by-line checks: what the plug-in's reader made of each line of
** the file, against what the author wrote there (a line it never read or
** cannot match, a value it reads otherwise than written).
*/
#ifndef FOOTPLATE_CHECK_LINE_CHECKS_H
#define FOOTPLATE_CHECK_LINE_CHECKS_H

#include "findings.h"
#include "reading.h"

namespace footplate {

/* True when the file is text the lines of which can be checked; for a file
   saved as UTF-16, which spoils every line, adds the one finding in place of
   theirs to out and returns false. */
bool CheckEncoding(const Reading& reading, Findings& out);

/* Adds the findings on the lines of a whole reading to out. */
void CheckLines(const Reading& reading, Findings& out);

} // namespace footplate

#endif
