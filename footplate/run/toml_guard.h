/*
** The guard between a scenario file and toml++. toml++ 3.3 tests a character
** outside ASCII for being whitespace with a table that runs off its end for
** some code points (undefined behaviour), wherever a character may stand
** outside a string. So toml++ is never given them: before parsing, each
** becomes a pair of private-use code points (which toml++ tests safely and
** which, like them, mean nothing to TOML), and every text taken from the
** document is restored. A file parses as written, on the same lines.
**
** The scenario reader parses only through ParseGuarded, and takes every
** text of the document (a key, a string) through RestoreCodePoints.
*/
#ifndef FOOTPLATE_RUN_TOML_GUARD_H
#define FOOTPLATE_RUN_TOML_GUARD_H

#include "common/error.h"

#include <toml++/toml.h>

#include <string>
#include <string_view>

namespace footplate {

/* The first code point of the private use area: it begins every hiding pair. */
constexpr char32_t HIDE_MARK = 0xE000;

/* The text toml++ is given: each unsafe code point becomes HIDE_MARK, HIDE_MARK
   + 1 + its rank among them, and a HIDE_MARK of the file's own HIDE_MARK twice;
   so do the \u and \U escapes of them in basic strings (elsewhere a backslash
   is no escape, and the text stays as written). Other bytes stay as they are,
   for toml++ to report. */
std::string HideUnsafeCodePoints(std::string_view text);

/* A text taken from the guarded document (a key, a string, a parse error's
   description) as the file wrote it: each hiding pair restored. */
std::string RestoreCodePoints(std::string_view text);

/* Parses text, the contents of file, through the guard. Throws Error at the
   line of the first parse error, with toml++'s description as written: a
   character it quotes alone is the file's own at that place. */
toml::table ParseGuarded(std::string_view text, const std::string& file);

} // namespace footplate

#endif
