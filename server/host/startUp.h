#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace ov {
class Clock;
}

// Small path and calendar routines of the start-up module that the workstation
// and bill classes call.
namespace ov::startUp {

struct SplitPathResult {
    QString directory;
    QString fileName;
};

// Splits at the last "\" or "/". nullopt when the path ends in a separator (the
// caller keeps its values); a path without a separator is a file in the current
// directory. An empty path is not a path: the caller must not pass one.
std::optional<SplitPathResult> SplitPath(const QString& path);

// The file name of a path; empty text when it ends in a separator or is empty.
QString FileNameOfPath(const QString& path);

bool IsPathSeparator(QChar c);

// 1 on 1 January, 366 on 31 December of a leap year.
std::int16_t DayOfYear(const Clock& clock);

} // namespace ov::startUp
