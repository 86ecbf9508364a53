#pragma once

#include "common/automation/MemberTable.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <memory>

namespace ov {

// One request as the web host received it: what the request filter and the
// pages read. It holds copies, so it stays valid as long as anyone holds it
// (a held callback's request lives on its workstation).
class WebRequest : public Dispatchable<WebRequest> {
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    struct Parts {
        QString method;         // "GET", "POST", ... in upper case
        QByteArray target;      // the request target as sent: path and query, still encoded
        HeaderList headers;
        QByteArray body;
        QHostAddress remoteAddress;
    };

    explicit WebRequest(Parts parts);

    static const MemberTable<WebRequest>& members();

    const QString& method() const { return parts_.method; }
    // The path without the query, percent-decoded once, without empty or "."
    // segments ("//a/./b/" is "/a/b/").
    const QString& path() const { return path_; }
    // The request target as sent (path and query), still encoded.
    const QByteArray& target() const { return parts_.target; }
    // The path as sent, still encoded.
    const QString& rawPath() const { return rawPath_; }
    const QUrlQuery& query() const { return query_; }
    // A query item by name without regard to case, decoded; empty when absent.
    QString queryItem(const QString& name) const;
    const HeaderList& headers() const { return parts_.headers; }
    // A header by name without regard to case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    const QByteArray& body() const { return parts_.body; }
    const QHostAddress& remoteAddress() const { return parts_.remoteAddress; }
    // The credentials of an "Authorization: Basic" header; empty when none.
    const QString& basicUser() const { return basicUser_; }
    const QString& basicPassword() const { return basicPassword_; }

private:
    void readTarget();
    void readBasicCredentials();

    Parts parts_;
    QString path_;
    QString rawPath_;
    QUrlQuery query_;
    QString basicUser_;
    QString basicPassword_;
};

using WebRequestPtr = std::shared_ptr<WebRequest>;

} // namespace ov
