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
    line.continuation = r.lineStart != r.cursor;
    r.cursor += static_cast<size_t>(length);
    /* A shorter line ended at its line feed (or the end of the file); a full one left it unread. */
    if (length < CONFIG_LINE_LONGEST && r.cursor < r.bytes->size() && (*r.bytes)[r.cursor] == '\n')
        ++r.cursor;
    if (!line.continuation && !r.current.empty()) {
        r.read(r.current);
        r.current.clear();
    }
    if (r.linesRead++ == 0)
        r.firstLine = line.text;
    r.lastLength = line.text.size();
    r.lastLine = line.line;
    r.current.push_back(std::move(line));
}

void ObserveKey(void* context, int key)
{
    Reading& r = *static_cast<Reading*>(context);
    r.current.back().key = key;
    r.setOn[static_cast<size_t>(key)] = r.current.back().line;
}

void ObserveValue(void* context, int, int32_t value, int from, int end)
{
    static_cast<Reading*>(context)->current.back().values.push_back({value, from, end});
}

} // namespace

int LineAt(Reading& r, size_t offset)
{
    /* A line feed begins a line unless it is the file's last byte. */
    const std::string& bytes = *r.bytes;
    const size_t end = std::min(offset, bytes.empty() ? 0 : bytes.size() - 1);
    for (; r.counted < end; ++r.counted)
        if (bytes[r.counted] == '\n') {
            ++r.lineNumber;
            r.lineStart = r.counted + 1;
        }
    return r.lineNumber;
}

Reading StartReading(const std::string& bytes)
{
    Reading reading;
    reading.bytes = &bytes;
    return reading;
}

ConfigObserver ObserverOf(Reading& reading)
{
    return ConfigObserver{&reading, ObserveLine, ObserveKey, ObserveValue};
}

void FinishReading(Reading& reading)
{
    if (!reading.current.empty())
        reading.read(reading.current);
    reading.current.clear();
}

} // namespace footplate
