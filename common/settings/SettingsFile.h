#pragma once

#include "common/automation/Expected.h"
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
// It reads as Windows editors and tools leave it: UTF-8 with or without a
// byte-order mark, UTF-16 with one, or windows-1252 (SettingsEncoding); any
// line ends; blanks around headers, names and values (SettingsText). Reads
// take the file as this process last parsed it unless it changed on disk since
// (SettingsFileCache), so a change by the other program is seen at once; every
// write starts from the file on disk, changes only the lines of the values it
// sets (SettingsDocument), keeps the file's encoding, and puts it on disk
// under a lock shared by both programs, keeping the file's owner, mode and
// links (SettingsFileWriter). A file that is there and cannot be read whole
// reads as missing and is never written over.
class SettingsFile {
public:
    static constexpr const char* FileName = "ov2004.conf";

    explicit SettingsFile(QString path);
    // The settings file of the program folder.
    static SettingsFile ofProgramFolder();

    const QString& path() const { return path_; }

    // Fails only for a file that is there and cannot be read whole, naming
    // the file and why; a missing file passes (the first write creates it).
    Expected<void> checkReadable() const;

    std::optional<QString> read(const QString& section, const QString& name) const;
    // Fails when the file could not be written, naming the file and why; the
    // old contents then stay. A section, name or value a line cannot hold
    // (SettingsText::unwritableValue) is refused so, the file untouched.
    Expected<void> write(const QString& section, const QString& name, const QString& value) const;

    // Every value of a section in one reading of the file; empty when the file
    // or the section is missing.
    SettingsSection readSection(const QString& section) const;
    // Sets every value of the batch in the section in one replacement of the
    // file; the section's other values stay. Fails as write does.
    Expected<void> writeSection(const QString& section, const SettingsSection& values) const;

private:
    QString path_;
};

} // namespace ov
