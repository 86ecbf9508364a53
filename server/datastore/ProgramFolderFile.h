#pragma once

#include <QString>

namespace ov {

// Where a path that a data object was given leads, both it and the program
// folder resolved through their links: the one rule for every database file
// that the data objects open, or attach, by a name.
class ProgramFolderFile {
public:
    enum class Place {
        Inside,     // an existing file inside the program folder, not one of the server's own
        Missing,    // nothing is there
        Outside,    // it lies outside the program folder
        NotAFile,   // a folder, a socket, a pipe
        ServersOwn, // one of the server's own files (ServerOwnFiles)
    };

    // A relative name is the program folder's, whatever folder the process
    // was started in; an absolute one, an empty one and ":memory:" stay.
    static QString resolved(const QString& filePath);
    static Place of(const QString& filePath);
    // Whether the path names a file the data objects may open or attach.
    static bool holds(const QString& filePath) { return of(filePath) == Place::Inside; }
};

} // namespace ov
