#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Lets test messages and failure output show Qt texts.
inline std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << text.toStdString();
}

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[';
    for (const QString& text : list)
        *out << "\n  \"" << text.toStdString() << '"';
    *out << " ]";
}
