#pragma once

#include "common/settings/FileChangeStamp.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ov {

// A place in a page's source files: which file (index into CompiledPage::files)
// and which line, counting from 1.
struct SourceLine {
    int file = 0;
    int line = 0;
};

// A page turned into one JavaScript function expression. Its literal text is
// kept apart and written by number, so that no page text has to be quoted
// into the script; each line of the script knows the source line it came from.
struct CompiledPage {
    QString script;
    QStringList literals;
    std::vector<SourceLine> lines; // lines[n] is line n + 1 of the script
    QStringList files;                   // files[0] is the page itself
    std::vector<FileChangeStamp> stamps; // stamps[n] is what files[n] was when it was read
    // Every file was read long enough after its last change that its stamp
    // shows the next one.
    bool settled = false;

    // The source place of a script line; the page's first line when unknown.
    SourceLine locate(int scriptLine) const;
    // "file:line" for the log.
    QString describe(int scriptLine) const;
    // True while none of the files has changed on disk since it was read.
    // Only a page read settled is sure to see a change made at once.
    bool isCurrent() const;
};

} // namespace ov
