/*
** footplate_docs: writes the generated parts of the documents afresh, for
** scripts/make-docs.sh. "footplate_docs scenario" copies docs/scenario.md
** from standard input to standard output with its generated tables renewed.
** Not shipped: the reference a user reads is footplate keys.
*/
#include "run/scenario_doc.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]) != "scenario") {
        std::fprintf(stderr, "usage: footplate_docs scenario < docs/scenario.md\n");
        return 2;
    }
    const std::string page{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    std::cout << footplate::WithBeaconTypes(page);
    return std::cout ? 0 : 2;
}
