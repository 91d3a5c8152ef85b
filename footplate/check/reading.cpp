/*
** Following the plug-in's reader through a file (see reading.h).
*/
#include "reading.h"

#include <algorithm>

namespace footplate {

namespace {

void ObserveLine(void* context, const char* text, int length)
{
    Reading& r = *static_cast<Reading*>(context);
    ReadLine line;
    line.text.assign(text, static_cast<size_t>(length));
    line.offset = r.cursor;
    line.line = LineAt(r, r.cursor);
    line.continuation = r.lineStarts[static_cast<size_t>(line.line - 1)] != r.cursor;
    r.cursor += static_cast<size_t>(length);
    /* A shorter line ended at its line feed (or the end of the file); a full one left it unread. */
    if (length < CONFIG_LINE_LONGEST && r.cursor < r.bytes->size() && (*r.bytes)[r.cursor] == '\n')
        ++r.cursor;
    r.lines.push_back(std::move(line));
}

void ObserveKey(void* context, int key)
{
    static_cast<Reading*>(context)->lines.back().key = key;
}

void ObserveValue(void* context, int, int32_t value, int from, int end)
{
    static_cast<Reading*>(context)->lines.back().values.push_back({value, from, end});
}

} // namespace

int LineAt(const Reading& r, size_t offset)
{
    return static_cast<int>(std::upper_bound(r.lineStarts.begin(), r.lineStarts.end(), offset) - r.lineStarts.begin());
}

Reading StartReading(const std::string& bytes)
{
    Reading reading;
    reading.bytes = &bytes;
    reading.lineStarts.push_back(0);
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && i + 1 < bytes.size())
            reading.lineStarts.push_back(i + 1);
    return reading;
}

ConfigObserver ObserverOf(Reading& reading)
{
    return ConfigObserver{&reading, ObserveLine, ObserveKey, ObserveValue};
}

} // namespace footplate
