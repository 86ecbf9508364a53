#include "server/host/web/CentralServerAddress.h"

#include <QHostInfo>

namespace ov {

CentralServerAddress::CentralServerAddress(OptionText optionText, QObject* parent)
    : QObject(parent), optionText_(std::move(optionText))
{
    refresh_.setInterval(RefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &CentralServerAddress::resolve);
}

void CentralServerAddress::start()
{
    resolve();
    refresh_.start();
}

bool CentralServerAddress::accepts(const QHostAddress& remote)
{
    if (optionText_().trimmed() != resolvedText_)
        resolve();
    for (const QHostAddress& address : addresses_)
        if (remote.isEqual(address, QHostAddress::TolerantConversion))
            return true;
    return false;
}

void CentralServerAddress::resolve()
{
    const QString text = optionText_().trimmed();
    if (lookupId_ >= 0)
        QHostInfo::abortHostLookup(lookupId_);
    lookupId_ = -1;
    if (text != resolvedText_)
        addresses_.clear();
    resolvedText_ = text;
    if (text.isEmpty())
        return;
    // An address as such needs no lookup.
    const QHostAddress literal(text);
    if (!literal.isNull()) {
        addresses_ = {literal};
        return;
    }
    lookupId_ = QHostInfo::lookupHost(text, this, &CentralServerAddress::resolved);
}

void CentralServerAddress::resolved(const QHostInfo& info)
{
    if (info.lookupId() != lookupId_)
        return;
    lookupId_ = -1;
    // A failed refresh keeps the addresses of the last good lookup of this name.
    if (info.error() == QHostInfo::NoError && !info.addresses().isEmpty())
        addresses_ = info.addresses();
}

} // namespace ov
