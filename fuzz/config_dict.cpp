/*
** Writes the fuzzing dictionary of the configuration reader: every key text
** of the key table, as libFuzzer reads a dictionary, so that mutations put
** whole keys into the file.
**
** Usage: footplate_config_dict OUTPUT
*/
#include "../src/confload.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr)
        return 1;
    for (const OptionKeyDef& key : commands) {
        std::fputc('"', out);
        for (const char* c = key.text; *c != '\0'; ++c) {
            if (*c == '"' || *c == '\\')
                std::fputc('\\', out);
            std::fputc(*c, out);
        }
        std::fputs("\"\n", out);
    }
    std::fputs("\"\\x0a\"\n\",\"\n\"-\"\n\";\"\n", out);
    return std::fclose(out) == 0 ? 0 : 1;
}
