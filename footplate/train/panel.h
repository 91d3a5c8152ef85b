/*
** What a train's cab reads of the plug-in's panel: from the panel file
** openBVE uses (panel.xml, panel.animated.xml, panel.animated, panel2.cfg,
** panel.cfg, first found first) and the car objects' animated files named by
** extensions.cfg, every element or function that reads a plug-in index, with
** what it needs of the value to show it.
*/
#ifndef FOOTPLATE_TRAIN_PANEL_H
#define FOOTPLATE_TRAIN_PANEL_H

#include <filesystem>
#include <string>
#include <vector>

namespace footplate {

enum class ElementType { PilotLamp, Needle, DigitalNumber, DigitalGauge, LinearGauge, Function };

/* One reading of a plug-in index. */
struct PanelRead {
    std::filesystem::path file;
    int         line = 0;          /* of the subject or function */
    int         sectionLine = 0;   /* of the element's section; the line for a function */
    ElementType type = ElementType::Function;
    int         index = 0;         /* the index read: atsN, pluginState[N]; 271 for atc */
    bool        bySubject = false; /* bound by Subject (not by a function) */
    int         digit = -1;        /* the dN suffix; -1 none */
    std::string subject;           /* as written */
    bool        malformed = false; /* "ats" followed by no whole number: reads index 0 */
    bool        atsInInfix = false;   /* ats[N] in an infix function, which openBVE rejects */
    bool        hasInterval = false;
    double      interval = 0.0;    /* DigitalNumber: pixels per frame */
    int         imageHeight = -1;  /* of the daytime image; -1 not read */
    std::string image;             /* the daytime image as named */
    bool        imageMissing = false;
    double      minimum = 0.0, maximum = 1000.0;
};

struct PanelReads {
    std::filesystem::path panel;   /* the panel file openBVE uses; empty for none */
    std::vector<std::filesystem::path> objects;   /* the car objects read */
    std::vector<PanelRead> reads;
};

PanelReads ReadPanel(const std::filesystem::path& folder);

/* The height in pixels of a BMP or PNG image; -1 when it is neither or cannot be read. */
int ImageHeight(const std::filesystem::path& image);

} // namespace footplate

#endif
