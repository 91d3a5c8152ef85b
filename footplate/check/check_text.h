/*
** The words the checks build their messages from: keys and lines as a
** message shows them, and the plug-in's matching rule for a line as it
** might have been written.
*/
#ifndef FOOTPLATE_CHECK_CHECK_TEXT_H
#define FOOTPLATE_CHECK_CHECK_TEXT_H

#include <cstdint>
#include <string>
#include <vector>

namespace footplate {

/* A line shown in a message, quoted and escaped: at most its first 40 characters, then "...". */
std::string Shown(const std::string& s);

/* Key k's text with its "=": AWSAlrm.bmp= */
std::string KeyText(int k);

/* Key k's text with its "=" between quotes, as messages name a key: "AWSAlrm.bmp=" */
std::string QuotedKey(int k);

/* A space or a tab. */
bool IsBlank(char c);

std::string WithoutCarriageReturn(const std::string& s);

/* s without the spaces, tabs and carriage returns before its first other character. */
std::string TrimLeft(const std::string& s);

/* Values as the file would write them: 1,-2,3 */
std::string ListOf(const std::vector<int32_t>& values);

/* "1 key line", "3 key lines". */
std::string Plural(size_t n, const char* one, const char* many);

/* A line that names a library (ends in ".dll"), as a train folder's ats.cfg names its plug-in. */
bool NamesLibrary(const std::string& line);

/* The key the plug-in's matching rule gives a text, for a line as it might
   have been written (the effective values never come from here); -1 for none. */
int KeyMatchedBy(const std::string& text);

} // namespace footplate

#endif
