/*
** The findings catalogue of footplate check: every kind of finding, its
** stable code, severity and what the reference says of it; and the list a
** check collects, each finding followed by its notes.
**
** Invariant: FindingKinds() holds one entry per Code, in the order of Code.
*/
#ifndef FOOTPLATE_CHECK_FINDINGS_H
#define FOOTPLATE_CHECK_FINDINGS_H

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace footplate {

/* One finding, or a note that follows one. */
struct Diagnostic {
    int         line;       /* 1-based line of the file; 0 for the file as a whole */
    std::string severity;   /* "error", "warning" or "note" */
    std::string message;
    std::string code;       /* "FP101" and so on; empty for a note */
    int         more = 0;   /* a finding: further findings like it, summarised in its last note and not shown */
};

/* The code of each kind of finding, as the checks name it: a code that is
   not in the catalogue does not compile. */
enum class Code {
    FP101,
    FP102,
    FP103,
    FP104,
    FP105,
    FP106,
    FP110,
    FP111,
    FP112,
    FP113,
    FP114,
    FP115,
    FP116,
    FP117,
    FP120,
    FP121,
    FP130,
    FP131,
    FP132,
    FP133,
    FP134,
    FP135,
    FP140,
    FP141,
    FP142,
    FP143,
    FP144,
    FP145,
    FP150,
    FP151,
    FP152,
    FP153,
    FP154,
    FP155,
    FP160,
    FP161,
    /* A whole train folder: its plug-in, panel, sounds and train.dat against the configuration. */
    FP200,
    FP201,
    FP202,
    FP203,
    FP204,
    FP205,
    FP206,
    FP207,
    FP208,
    FP209,
    FP210,
    FP211,
    FP212,
    FP213,
    FP214,
    FP215,
    FP216,
    FP217,
    FP218,
    FP220,
    FP221,
    FP222,
    FP223,
    FP230,
    FP231,
    FP232,
    FP233,
};

/* A kind of finding: its code, severity and what the reference says of it. */
struct FindingKind {
    Code        id;
    const char* code;       /* the code as shown: "FP101" */
    const char* severity;   /* "error" or "warning" */
    const char* title;
    const char* why;        /* why it matters */
    const char* fix;        /* how to fix it */
};

/* Every kind of finding, in the order of Code. */
const std::vector<FindingKind>& FindingKinds();

/* The findings of one file, each with its notes. */
struct Finding {
    Diagnostic              head;
    std::vector<Diagnostic> notes;
};

/* The findings of one kind on one key shown in full; the rest are counted
   in the last one shown, so a file that repeats one slip a million times
   gives a report (and takes memory) of a few lines. Findings about no key
   (lines that match none) are shown up to SHOWN_OF_A_KIND of each kind. */
constexpr int SHOWN_ALIKE = 3;
constexpr int SHOWN_OF_A_KIND = 100;

class Findings {
public:
    /* A finding of code at line; key is the key it is about, or -1 for none.
       A finding past the first SHOWN_ALIKE of its code on its key (or
       SHOWN_OF_A_KIND on none) is counted, and the Finding returned, with the
       notes added to it, is dropped. */
    Finding& Add(int line, Code code, const std::string& message, int key = -1);
    /* Every finding by line (those of one line in the order found), each followed by its notes. */
    std::vector<Diagnostic> InLineOrder();

private:
    struct Alike {
        int    seen = 0;        /* findings of this code on this key */
        size_t last = 0;        /* the last one shown, in list_ */
        int    lastLine = 0;    /* the line of the last one found */
    };
    std::vector<Finding>                   list_;
    std::map<std::pair<Code, int>, Alike>  alike_;
    Finding                                dropped_;
};

/* Adds a note at line to finding f: what the plug-in does instead, or where else it applies. */
void Note(Finding& f, int line, const std::string& message);

} // namespace footplate

#endif
