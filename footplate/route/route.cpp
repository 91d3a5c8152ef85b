/*
** ReadRoute: reads the route file, tells its format from its content and
** hands it to that format's reader.
**
**   BVE 5 map  its first line is "BveTs Map <version>"
**   RW         a line begins with a [Section] name, as [Railway]
**   CSV        everything else
*/
#include "route.h"

#include "readers.h"
#include "route_file.h"
#include "route_syntax.h"

namespace footplate {

namespace {

RouteFormat FormatOf(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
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

} // namespace

RouteReading ReadRoute(const std::string& file)
{
    RouteBuilder builder(file);
    const int main = builder.File(file);
    std::string bytes, why;
    if (!ReadRouteFile(file, bytes, why)) {
        builder.Error(main, 0, why);
        return builder.Finish(RouteFormat::Csv);
    }
    const RouteFormat format = FormatOf(bytes);
    if (format == RouteFormat::Bve5)
        ReadBve5Route(builder, main, bytes);
    else
        ReadCsvRoute(builder, main, bytes, format == RouteFormat::Rw);
    return builder.Finish(format);
}

} // namespace footplate
