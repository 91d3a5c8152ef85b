/*
** ReadRoute: reads the route file, tells its format from its content, turns
** its text into UTF-8 and hands it to that format's reader.
**
**   BVE 5 map  its first line is "BveTs Map <version>"
**   RW         a line begins with a [Section] name, as [Railway]
**   CSV        everything else
*/
#include "route.h"

#include "common/text.h"
#include "readers.h"
#include "route_file.h"
#include "route_syntax.h"
#include "route_text.h"

namespace footplate {

namespace {

RouteFormat FormatOf(std::string_view text)
{
    if (StartsWithLower(Trim(text.substr(0, text.find('\n'))), "bvets map"))
        return RouteFormat::Bve5;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        if (!line.empty() && line[0] == '[' && line.find(']') != std::string_view::npos)
            return RouteFormat::Rw;
        start = end + 1;
    }
    return RouteFormat::Csv;
}

/* The encoding a BVE 5 file's header names: the text after its first line's
   ":" up to a ",". A map's name is taken as written, in lower case (so
   " shift_jis" names none); a list's trimmed first. */
std::string HeaderEncoding(std::string_view text, TextKind kind, bool& named)
{
    size_t start = 0;
    std::string_view line;
    do {
        const size_t end = std::min(text.find('\n', start), text.size());
        line = text.substr(start, end - start);
        start = end + 1;
    } while (kind == TextKind::Bve5Map && Trim(line).empty() && start < text.size());
    const size_t colon = line.find(':');
    named = colon != std::string_view::npos;
    if (!named)
        return "";
    std::string_view name = line.substr(colon + 1);
    name = name.substr(0, name.find(','));
    if (kind == TextKind::Bve5List)
        return EncodingName(Trim(name));
    std::string lower = Lower(std::string(name));
    if (!lower.empty() && lower.back() == '\r')
        lower.pop_back();
    return lower == "shift_jis" || lower == "utf-8" ? lower : "";
}

/* The text of bytes read from file: by its byte-order mark, the user's encoding, a BVE 5
   header's, or (CSV and RW) what the bytes most likely are. */
std::string Decode(RouteBuilder& b, int file, const std::string& bytes, TextKind kind)
{
    RouteBuilder::Text& state = b.TextState();
    size_t mark = 0;
    std::string encoding(ByteOrderMark(bytes, mark));
    std::string how = "its byte-order mark";
    if (encoding.empty() && !state.given.empty()) {
        encoding = state.given;
        how = "the encoding given";
    }
    if (encoding.empty() && kind == TextKind::Csv) {
        encoding = DetectEncoding(bytes);
        how = "what its bytes are";
    }
    if (encoding.empty()) {
        bool named = false;
        encoding = HeaderEncoding(bytes, kind, named);
        how = "its header";
        if (kind == TextKind::Bve5Map && encoding == "shift_jis")
            state.shiftJisMap = true;
        else if (kind == TextKind::Bve5Map && !named && state.shiftJisMap)
            encoding = "shift_jis", how = "the Shift-JIS an earlier map file named";
        if (encoding.empty())
            encoding = "utf-8";
    }
    if (file == 0)
        state.route = encoding;
    if (encoding != "utf-8")
        b.Finding(file, 0, FindingCode::EncodingUsed, "read as " + encoding + ", by " + how);
    else if (file != 0 && kind == TextKind::Csv && state.route != encoding && state.given.empty())
        b.Finding(file, 0, FindingCode::IncludeEncoding,
                  "read as " + encoding + ", not as the route's " + state.route + ", by " + how);
    return ToUtf8(std::string_view(bytes).substr(mark), encoding);
}

} // namespace

bool IncludeBudget::Take(size_t bytes, std::string& why)
{
    if (++includes_ > MAX_INCLUDES) {
        why = "the route expands more than " + std::to_string(MAX_INCLUDES) + " includes";
        return false;
    }
    if (bytes_ + bytes > MAX_ROUTE_BYTES) {
        why = "the route with what its includes expand to is larger than " + std::to_string(MAX_ROUTE_BYTES >> 20) +
              " MiB";
        return false;
    }
    bytes_ += bytes;
    return true;
}

bool ReadRouteText(RouteBuilder& builder, int file, TextKind kind, std::string& text, std::string& why)
{
    std::string bytes;
    if (!ReadRouteFile(builder.FileName(file), bytes, why))
        return false;
    text = Decode(builder, file, bytes, kind);
    return true;
}

RouteReading ReadRoute(const std::string& file, const RouteOptions& options)
{
    RouteBuilder builder(file);
    const int main = builder.File(file);
    if (!options.encoding.empty()) {
        builder.TextState().given = EncodingName(options.encoding);
        if (builder.TextState().given.empty()) {
            builder.Error(main, 0, "the encoding " + QuoteEscaped(options.encoding) + " is not one Footplate reads");
            return builder.Finish(RouteFormat::Csv);
        }
    }
    std::string bytes, why;
    if (!ReadRouteFile(file, bytes, why)) {
        builder.Error(main, 0, why);
        return builder.Finish(RouteFormat::Csv);
    }
    /* The format by the bytes as they are, or as the byte-order mark says they are read. */
    size_t mark = 0;
    const std::string_view marked = ByteOrderMark(bytes, mark);
    const std::string wide = marked.empty() || marked == "utf-8" ? std::string()
                                                                 : ToUtf8(std::string_view(bytes).substr(mark), std::string(marked));
    const RouteFormat format = FormatOf(wide.empty() ? std::string_view(bytes).substr(mark) : std::string_view(wide));
    const std::string text = Decode(builder, main, bytes, format == RouteFormat::Bve5 ? TextKind::Bve5Map : TextKind::Csv);
    if (format == RouteFormat::Bve5)
        ReadBve5Route(builder, main, text);
    else
        ReadCsvRoute(builder, main, text, format == RouteFormat::Rw);
    return builder.Finish(format);
}

} // namespace footplate
