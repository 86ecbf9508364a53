#pragma once

#include <QString>

#include <cstdint>

namespace ov::console {

enum class DialogWindowKind {
    Dialog,  // fixed dialog border, no taskbar button
    Single,  // fixed single border with a taskbar button
    Sizable, // sizable border with minimise and maximise buttons and a taskbar button
};

// How one page dialog looks and where it departs from the common frame.
struct PageDialogStyle {
    int widthTwips = 4500;  // outer size
    int heightTwips = 2300;
    std::int16_t captionNumber = 0;
    QString caption;             // the English caption, or the fixed one
    bool captionLookedUp = true; // through the text lookup, or kept as it is
    DialogWindowKind window = DialogWindowKind::Dialog;
    bool loadShowsWaitPage = true;  // Load opens a blank page holding the wait text
    bool resizeHandling = true;     // the browser follows the window, or is placed once at Load
    bool readsOnLoad = true;        // a completed page is read and its command acted on
    bool clickGoesOn = true;        // a click goes on to its default action (follow a link, submit)
    bool contextMenu = false;       // the browser's own context menu shows
    bool closeUnloads = false;      // "cmdClose" and "cmdCancel" unload the window rather than hide it
    bool writesWaitTextOnOpen = false; // opening a page first writes the wait text over the page shown
    bool resetsReaderOnOpen = false;   // opening a page first resets the reader's results
};

} // namespace ov::console
