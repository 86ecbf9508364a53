#pragma once

#include "common/automation/MemberTable.h"

namespace ov {

// The script object "Server":
//   MapPath(path)   the file path of a URL path: "/x" from the root, "x" from
//                   the page's folder; a path that would leave the root fails
//   HTMLEncode(text)  URLEncode(text)
class PageServer : public Dispatchable<PageServer> {
public:
    PageServer(QString root, QString pageFolder);

    static const MemberTable<PageServer>& members();

    DispatchResult MapPath(const QString& path) const;
    static QString HTMLEncode(const QString& text);
    static QString URLEncode(const QString& text);

private:
    QString root_;
    QString pageFolder_;
};

} // namespace ov
