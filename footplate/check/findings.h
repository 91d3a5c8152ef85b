/*
** The findings catalogue of footplate check: every kind of finding, its
** stable code, severity and what the reference says of it; and the list a
** check collects, each finding followed by its notes.
**
** Invariant: FindingKinds() holds one entry per Code, in the order of Code.
*/
#ifndef FOOTPLATE_CHECK_FINDINGS_H
#define FOOTPLATE_CHECK_FINDINGS_H

#include <string>
#include <vector>

namespace footplate {

/* One finding, or a note that follows one. */
struct Diagnostic {
    int         line;       /* 1-based line of the file; 0 for the file as a whole */
    std::string severity;   /* "error", "warning" or "note" */
    std::string message;
    std::string code;       /* "FP101" and so on; empty for a note */
};

/* The code of each kind of finding, as the checks name it: a code that is
   not in the catalogue does not compile. */
enum class Code {
    FP101,
    FP102,
    FP103,
    FP104,
    FP105,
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

class Findings {
public:
    Finding& Add(int line, Code code, const std::string& message);
    /* Every finding by line (those of one line in the order found), each followed by its notes. */
    std::vector<Diagnostic> InLineOrder();

private:
    std::vector<Finding> list_;
};

/* Adds a note at line to finding f: what the plug-in does instead, or where else it applies. */
void Note(Finding& f, int line, const std::string& message);

} // namespace footplate

#endif
