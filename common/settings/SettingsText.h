#pragma once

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

Sections parse(const QString& text);
QString serialize(const Sections& sections);

// The first section of a name, and the unnamed section for the empty name;
// null when there is none.
const Section* findSection(const Sections& sections, const QString& name);
Section* findSection(Sections& sections, const QString& name);

bool sameName(const QString& a, const QString& b);

} // namespace ov::SettingsText
