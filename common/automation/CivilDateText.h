#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace ov {

// Reads a date or a time of day written in a QDate/QTime pattern as a civil
// value, as QDate::fromString and QTime::fromString would. Qt's own parser
// checks its steps against the local time zone, which costs the C library a
// time-zone file lookup every time; numeric patterns are read here instead,
// and any other pattern is left to Qt. An invalid value when the text does
// not match.
QDate civilDateFromText(const QString& text, const QString& form);
QTime civilTimeFromText(const QString& text, const QString& form);

} // namespace ov
