#pragma once

#include "common/settings/SettingsSection.h"

#include <QString>

#include <optional>

namespace ov {

// The settings file: sections of text values, matched without regard to case.
//
//   value of the empty section
//   [NetConfig]
//   Port=9678
//
// Names and values escape "\" as "\\", line breaks as "\n" and "\r"; names also
// escape "=" as "\=". Reads take the file as this process last parsed it unless
// it changed on disk since (SettingsFileCache), so a change by the other program
// is seen at once; every write starts from the file on disk and replaces it
// atomically under a lock shared by both programs.
class SettingsFile {
public:
    static constexpr const char* FileName = "ov2004.conf";

    explicit SettingsFile(QString path);

    const QString& path() const { return path_; }

    std::optional<QString> read(const QString& section, const QString& name) const;
    // False when the file could not be written; the old contents then stay.
    bool write(const QString& section, const QString& name, const QString& value) const;

    // Every value of a section in one reading of the file; empty when the file
    // or the section is missing.
    SettingsSection readSection(const QString& section) const;
    // Sets every value of the batch in the section in one replacement of the
    // file; the section's other values stay. False when the file could not be
    // written; the old contents then stay.
    bool writeSection(const QString& section, const SettingsSection& values) const;

private:
    QString path_;
};

} // namespace ov
