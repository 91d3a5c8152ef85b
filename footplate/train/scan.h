/*
** The few ways the train folder's readers take text apart, as openBVE's
** own readers do: spaces at both ends, lines, and the text of an XML
** element found by name in any letter case.
*/
#ifndef FOOTPLATE_TRAIN_SCAN_H
#define FOOTPLATE_TRAIN_SCAN_H

#include <string>
#include <vector>

namespace footplate {

/* s without spaces, tabs and carriage returns at both ends. */
std::string Trim(const std::string& s);

/* The lines of bytes, each without its line feed and carriage return. */
std::vector<std::string> LinesOf(const std::string& bytes);

/* The text between <tag> and </tag>, the tag in any letter case, within
   text[from, until), trimmed, and where it begins; false when there is none. */
bool XmlLeaf(const std::string& text, const std::string& tag, size_t from, size_t until, std::string& value,
             size_t& at);

/* The 1-based line of byte offset at in text. */
int LineAt(const std::string& text, size_t at);

/* The lines of a text, for many LineAt questions: each one a binary search. */
class LineIndex {
public:
    explicit LineIndex(const std::string& text);
    int At(size_t at) const;

private:
    std::vector<size_t> breaks_;   /* offsets of the line feeds */
};

} // namespace footplate

#endif
