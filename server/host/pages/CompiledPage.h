#pragma once

#include <QDateTime>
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

// The size and modification time a source file had when the page was compiled.
struct FileStamp {
    QString path;
    qint64 size = -1;
    QDateTime modified;

    static FileStamp of(const QString& path);
    bool unchanged() const;
};

// A page turned into one JavaScript function expression. Its literal text is
// kept apart and written by number, so that no page text has to be quoted
// into the script; each line of the script knows the source line it came from.
struct CompiledPage {
    QString script;
    QStringList literals;
    std::vector<SourceLine> lines; // lines[n] is line n + 1 of the script
    QStringList files;             // files[0] is the page itself
    std::vector<FileStamp> stamps; // every file the page was built from

    // The source place of a script line; the page's first line when unknown.
    SourceLine locate(int scriptLine) const;
    // "file:line" for the log.
    QString describe(int scriptLine) const;
    // True while none of the files has changed on disk.
    bool isCurrent() const;
};

} // namespace ov
