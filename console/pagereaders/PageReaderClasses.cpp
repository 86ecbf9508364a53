/*
 * Keeps one fixed list that pairs a reader's automation name with a function that makes such a
 * reader, and looks names up in it. The name is taken from the reader's own member table, so it is
 * written in one place. A new reader class can be created by name once it is added to the list.
 */
#include "console/pagereaders/PageReaderClasses.h"

#include "console/pagereaders/ovBill.h"
#include "console/pagereaders/ovCustomer.h"
#include "console/pagereaders/ovMessage.h"
#include "console/pagereaders/ovOpenApps.h"
#include "console/pagereaders/ovPrepaidCard.h"
#include "console/pagereaders/ovRedemptionItem.h"
#include "console/pagereaders/ovServices.h"
#include "console/pagereaders/ovWebBrowser.h"

namespace ov::console {

namespace {

template <class Reader>
PageReaderClass readerClass()
{
    // The lambda captures nothing and makes a fresh reader on every call, so two callers never
    // share one.
    return {Reader::members().typeName(), [] { return DispatchPtr(std::make_shared<Reader>()); }};
}

} // namespace

const QList<PageReaderClass>& pageReaderClasses()
{
    static const QList<PageReaderClass> classes{
        readerClass<ovWebBrowser>(), readerClass<ovBill>(),     readerClass<ovCustomer>(),
        readerClass<ovPrepaidCard>(), readerClass<ovMessage>(), readerClass<ovServices>(),
        readerClass<ovOpenApps>(),   readerClass<ovRedemptionItem>(),
    };
    return classes;
}

DispatchPtr createPageReader(const QString& name)
{
    for (const PageReaderClass& readerClass : pageReaderClasses()) {
        // Case is ignored, so "OVBILL" also creates an ovBill.
        if (readerClass.name.compare(name, Qt::CaseInsensitive) == 0)
            return readerClass.create();
    }
    return nullptr;
}

} // namespace ov::console
