#pragma once

#include "common/automation/Expected.h"

#include <QString>

#include <optional>

namespace ov {

class OVdb;

// The copy of the html root's top-level pages kept in table htmlPages, and the
// writing back of single pages. Pages are UTF-8 files, read and written byte
// for byte. Every name that leads to a file stays inside the html root: a
// folder or a stored name with "..", an absolute path or a link out of the
// root is refused and nothing is read or written (FolderFile), the refusal
// of an import or a write told in the event log.
class PageStore {
public:
    PageStore(OVdb& database, QString htmlRoot);

    // Stores every top-level ".asp" page of the root; one row per page name.
    // A page that is not valid UTF-8 is skipped with a line in the event log.
    void ImportPages();
    // Writes the stored page `fileName` into the root, or into its sub-folder
    // `DirectoryName` when that is not empty, under the name as stored.
    void RestorePage(const QString& fileName, const QString& DirectoryName);
    // Whether the page file equals its stored text; nullopt when the page is
    // not stored, the name is refused or the file cannot be read.
    std::optional<bool> CheckFile(const QString& fileName, const QString& DirectoryName);

private:
    struct StoredPage {
        QString name;
        QString content;
    };
    std::optional<StoredPage> storedPage(const QString& fileName);
    // The page file of a stored page, or why folder or name are refused.
    Expected<QString, QString> pagePath(const QString& DirectoryName, const QString& storedName) const;
    void importPage(const QString& name, const QString& content);

    OVdb& database_;
    QString htmlRoot_;
};

} // namespace ov
