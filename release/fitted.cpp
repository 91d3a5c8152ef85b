/*
** fitted: lists the panel elements and sounds that an ATS.cfg places, read
** with the tool's own reading of the file, for the release's INSTALL.txt.
**
**   fitted ATS.cfg
**
** prints one line per fitted element, then per fitted sound, by index, and
** one line for a run of three or more that one key places (the raindrops):
**   "    panel  10        AWSAlrm.bmp"
**   "    panel  30 to 41  RainDrop1.bmp (12)"
** A file that cannot be read gives "FILE: error: ..." saying why, and exit 1.
*/
#include "common/files.h"
#include "run/fitting.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fitted ATS.cfg\n");
        return 2;
    }
    std::string bytes, reason;
    if (!footplate::ReadInputFile(footplate::PathOf(argv[1]), bytes, reason)) {
        std::fprintf(stderr, "%s: error: %s\n", argv[1], reason.c_str());
        return 1;
    }
    const std::vector<footplate::Channel> channels = footplate::ReadFitting(bytes, argv[1]).channels;
    auto key = [](const footplate::Channel& c) { return c.name.substr(0, c.name.find('#')); };
    for (size_t i = 0; i < channels.size();) {
        const footplate::Channel& c = channels[i];
        size_t end = i + 1;
        while (end < channels.size() && channels[end].sound == c.sound && key(channels[end]) == key(c) &&
               channels[end].index == channels[end - 1].index + 1)
            ++end;
        if (end - i < 3)
            end = i + 1;
        const char* kind = c.sound ? "sound" : "panel";
        if (end - i == 1)
            std::printf("    %s %3d        %s\n", kind, c.index, c.name.c_str());
        else
            std::printf("    %s %3d to %-3d %s (%zu)\n", kind, c.index, channels[end - 1].index, c.name.c_str(), end - i);
        i = end;
    }
    return 0;
}
