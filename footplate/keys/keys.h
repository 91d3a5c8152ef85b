/*
** footplate keys: the reference of every key of ATS.cfg, on the terminal and
** as docs/configuration.md, both made from the key reference table and the
** table of findings.
*/
#ifndef FOOTPLATE_KEYS_H
#define FOOTPLATE_KEYS_H

#include <string>

namespace footplate {

/* The reference of the keys that hold every word of query in their name,
   group or description (any letter case; a driver's word stands for the
   reference's own), as plain text: by group, the group of the best-matching
   key first, and in each group the key whose own name holds the words first.
   Every key for an empty query; "" when no key holds them all. */
std::string KeysText(const std::string& query);

/* Why a query finds no key: the words found apart, and the reference's words
   nearest to those found nowhere. */
std::string KeysNotFound(const std::string& query);

/* The configuration reference in Markdown: how the file is read, every key by
   group, and every kind of finding of footplate check. */
std::string ConfigurationMarkdown();

} // namespace footplate

#endif
