#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ov {

// The web root folder and the only way from a URL path to a file: a path never
// leads outside it. Each segment is matched to the folder's entries without
// regard to case ("/OVM/OpenBills.asp" finds ovm/OpenBills.asp).
class WebRoot {
public:
    explicit WebRoot(QString folder);

    const QString& folder() const { return folder_; }

    // The segments of a decoded URL path under the root, or none when the path
    // is refused: a backslash, a NUL, a ".." (also one still percent-encoded).
    static std::optional<QStringList> segments(const QString& urlPath);

    // The absolute file path the URL path names under the root, matched without
    // regard to case where entries exist; the file itself need not exist.
    // Empty when the path is refused.
    // `folders`, when given, gets the folders the way passed through, the root first.
    QString map(const QString& urlPath, QStringList* folders = nullptr) const;
    // The real path (links resolved) of an existing file the URL path names,
    // inside the root's real path; empty otherwise.
    QString existingFile(const QString& urlPath, QStringList* folders = nullptr) const;

    // The name of the folder's entry that `name` names: itself when it is
    // there, else the first entry of that name in another letter case, else
    // `name` as it is.
    static QString matchEntry(const QString& folder, const QString& name);

private:
    bool inside(const QString& realPath) const;

    QString folder_;
};

} // namespace ov
