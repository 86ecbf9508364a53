#pragma once

#include "common/automation/MemberTable.h"
#include "server/host/pages/engine/FormFields.h"

namespace ov {

class WebRequest;

// The script object "Request": what a page reads of its request.
//   QueryString(name)  Form(name)  Request(name) / Item(name): query, then form
//   ServerVariables(name)  Cookies(name)  Body: the body as text
// Every value is text; a name that is not there reads as empty text.
class PageRequest : public Dispatchable<PageRequest> {
public:
    explicit PageRequest(const WebRequest& request);

    static const MemberTable<PageRequest>& members();

    QString QueryString(const QString& name) const;
    QString Form(const QString& name) const;
    QString Item(const QString& name) const;
    QString ServerVariables(const QString& name) const;
    QString Cookies(const QString& name) const;
    QString Body() const;

private:
    const WebRequest& request_;
    QByteArray rawQuery_;
    FormFields query_;
    FormFields form_;
};

} // namespace ov
