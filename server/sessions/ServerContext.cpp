#include "server/sessions/ServerContext.h"

#include "server/hub/HubStore.h"

#include <cstdio>

namespace ov {

void ServerContext::log(const QString& source, const QString& text) const
{
    if (store)
        store->WriteLog(source, text, activeShift);
}

void ServerContext::report(const QString& source, const QString& text) const
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(source), qPrintable(text));
    log(source, text);
}

} // namespace ov
