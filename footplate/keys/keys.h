/*
** footplate keys: the reference of every key of ATS.cfg, on the terminal and
** as docs/configuration.md, both made from the key reference table and the
** table of findings.
*/
#ifndef FOOTPLATE_KEYS_H
#define FOOTPLATE_KEYS_H

#include <string>

namespace footplate {

/* The reference of the keys whose text, group or description holds word (any
   letter case; every key for an empty word), as plain text. */
std::string KeysText(const std::string& word);

/* The configuration reference in Markdown: how the file is read, every key by
   group, and every kind of finding of footplate check. */
std::string ConfigurationMarkdown();

} // namespace footplate

#endif
