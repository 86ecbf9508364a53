#pragma once

#include "common/automation/MemberTable.h"
#include "server/host/pages/engine/PageOutput.h"
#include "server/host/web/HttpStatus.h"

#include <QList>
#include <QPair>

#include <functional>

namespace ov {

class WebResponse;

// The script object "Response": a page's answer, buffered until the page ends.
//   Write(v)  BinaryWrite(bytes)  Status  ContentType  Charset  AddHeader(name, value)
//   Redirect(url)  End()  Clear()
// End and Redirect stop the page; so does output beyond the output limit.
class PageResponse : public Dispatchable<PageResponse> {
public:
    using Stop = std::function<void()>;

    PageResponse(PageOutput& output, Stop stop);

    static const MemberTable<PageResponse>& members();

    DispatchResult Write(const Variant& value);
    DispatchResult BinaryWrite(const Variant& bytes);
    DispatchResult setStatus(const Variant& status);
    DispatchResult setCharset(const QString& name);
    DispatchResult AddHeader(const QString& name, const QString& value);
    DispatchResult Redirect(const QString& url);
    void End();
    void Clear();

    int status() const { return status_; }
    const QString& contentType() const { return contentType_; }
    void setContentType(const QString& type) { contentType_ = type; }
    bool isEnded() const { return ended_; }
    bool isOverLimit() const { return output_.isOverLimit(); }

    // Status, headers and body into the web host's response (which the caller ends).
    void applyTo(WebResponse& response) const;

private:
    DispatchResult written(bool ok);
    void stop();

    PageOutput& output_;
    Stop stop_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    QString contentType_;
    int status_ = HttpStatus::Ok;
    bool ended_ = false;
};

} // namespace ov
