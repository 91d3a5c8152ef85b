/*
** The line-by-line checks: what the plug-in's reader made of each line of
** the file, against what the author wrote there (a line it never read or
** cannot match, a value it reads otherwise than written).
*/
#ifndef FOOTPLATE_CHECK_LINE_CHECKS_H
#define FOOTPLATE_CHECK_LINE_CHECKS_H

#include "findings.h"
#include "reading.h"

#include <array>
#include <memory>

namespace footplate {

struct EffectiveValue;

/* True when the bytes are a file saved as UTF-16, which spoils every line. */
bool SavedAsUtf16(const std::string& bytes);

/* The one finding for a file saved as UTF-16, in place of those of its lines:
   what the plug-in set from it (values, with the lines that set them). */
void CheckUtf16(const std::string& bytes, const std::array<EffectiveValue, OPTION_COUNT>& values, Findings& out);

/* The checks of each file line as the reading hands it over, and at the end
   of what the reader never read. */
class LineChecks {
public:
    LineChecks(Reading& reading, Findings& out);
    ~LineChecks();
    void Check(const FileLine& pieces);
    /* After the reading: the key lines below where the reader stopped. */
    void Finish();

private:
    std::unique_ptr<class LineChecker> checker_;
};

} // namespace footplate

#endif
