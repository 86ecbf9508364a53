#pragma once

#include <QString>

namespace ov {

// The folder that holds the programs, the database, the settings file and the
// html folder: the executable's folder unless a test or start-up sets another.
class ProgramFolder {
public:
    static QString path();
    static void setPath(const QString& folder);
    static QString file(const QString& name); // path() + "/" + name
};

} // namespace ov
