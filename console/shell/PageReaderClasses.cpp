/*
 * Keeps the table of page reader classes and creates a reader from its name. Each entry pairs a
 * type name with a factory, so a new reader class becomes available by adding it to the table.
 */
#include "console/shell/PageReaderClasses.h"

#include "console/shell/ovBill.h"
#include "console/shell/ovCustomer.h"
#include "console/shell/ovMessage.h"
#include "console/shell/ovOpenApps.h"
#include "console/shell/ovPrepaidCard.h"
#include "console/shell/ovRedemptionItem.h"
#include "console/shell/ovServices.h"
#include "console/shell/ovWebBrowser.h"

namespace ov::console {

namespace {

// The name comes from the static members(), so no reader is made until the factory is called.
template <class Reader>
PageReaderClass readerClass()
{
    return {Reader::members().typeName(), [] { return DispatchPtr(std::make_shared<Reader>()); }};
}

} // namespace

const QList<PageReaderClass>& pageReaderClasses()
{
    // Built once, on the first call, and shared from then on.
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
        // Case is ignored, so "OVBILL" and "ovBill" find the same entry; an unknown name ends in a
        // null pointer.
        if (readerClass.name.compare(name, Qt::CaseInsensitive) == 0)
            return readerClass.create();
    }
    return nullptr;
}

} // namespace ov::console
