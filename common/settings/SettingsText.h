#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace ov::SettingsText {

// The settings file's text as sections of named values, in file order; the
// first section is the one without a name (values before every header).
struct Entry {
    QString name;
    QString value;
};

struct Section {
    QString name;
    std::vector<Entry> entries;
};

using Sections = std::vector<Section>;

// How a file writes its lines: a file brought from Windows ends them with
// "\r\n" and may begin with a UTF-8 byte-order mark. A rewrite keeps its form.
struct Layout {
    bool byteOrderMark = false;
    bool crlf = false;
};

// The form of the file's bytes: CRLF when its first line ends so.
Layout layoutOf(const QByteArray& content);
// Lines may end in "\n" or "\r\n"; a byte-order mark is gone once decoded.
Sections parse(const QString& text);
// The file's bytes in UTF-8, in the given form.
QByteArray serialize(const Sections& sections, const Layout& layout = {});

// The first section of a name, and the unnamed section for the empty name;
// null when there is none.
const Section* findSection(const Sections& sections, const QString& name);
Section* findSection(Sections& sections, const QString& name);

bool sameName(const QString& a, const QString& b);

} // namespace ov::SettingsText
