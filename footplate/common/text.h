/*
** Text helpers every part of the tool uses for its messages.
*/
#ifndef FOOTPLATE_COMMON_TEXT_H
#define FOOTPLATE_COMMON_TEXT_H

#include <string>
#include <string_view>
#include <vector>

namespace footplate {

/* s with its ASCII capitals made small; other bytes as they are. */
std::string Lower(std::string s);

/* s between double quotes, as written: "AWSAlrm.bmp". */
std::string Quote(std::string_view s);

/* s between double quotes with what a terminal cannot show escaped: \r, \t,
   \0 and \xNN for other control bytes and every byte outside ASCII. */
std::string QuoteEscaped(std::string_view s);

/* The candidate closest to word in edit distance, letter case aside, or ""
   when none is near enough to be a slip. */
std::string NearestName(std::string_view word, const std::vector<std::string>& candidates);

/* " (did you mean \"near\"?)", or "" when near is empty: the end of a message about a slip. */
std::string DidYouMean(const std::string& near);

} // namespace footplate

#endif
