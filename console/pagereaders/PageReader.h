#pragma once

#include "common/automation/PropertyBinding.h"
#include "console/pages/PageElement.h"
#include "console/pages/PageSnapshot.h"
#include "console/pagereaders/ReaderLayout.h"

namespace ov::console {

// The result properties that every page reader shares.
struct PageReaderResults {
    bool ValidObject = false;
    bool ValidCommand = false;
    QString SelectedCommand;
};

// Resets the results, climbs from the page's start element and, when a marker
// was found, reads that marker's data into the reader's properties. The data
// properties are never cleared: what is not read keeps its earlier value.
void findSelected(Dispatch& reader, PageReaderResults& results, const ReaderLayout& layout,
                  const PageSnapshot& page);

// A page reader: T declares its data properties as plain fields, its member
// table (T::members()) and its ids and data rows (T::layout()).
template <class T>
class PageReader : public Dispatchable<T>, public PageReaderResults {
public:
    void FindSelected(const PageSnapshot& srcElement) { findSelected(*this, *this, T::layout(), srcElement); }

protected:
    static void addResultProperties(MemberTable<T>& table)
    {
        publicVariable<T, bool>(table, QStringLiteral("ValidObject"), &T::ValidObject);
        publicVariable<T, bool>(table, QStringLiteral("ValidCommand"), &T::ValidCommand);
        publicVariable<T, QString>(table, QStringLiteral("SelectedCommand"), &T::SelectedCommand);
    }

    // FindSelected(srcElement): a PageElement; anything else is no element and finds nothing.
    static void addFindSelected(MemberTable<T>& table)
    {
        table.method(QStringLiteral("FindSelected"), [](T& self, Arguments& args) {
            self.FindSelected(PageElement::snapshotOf(argumentAt(args, 0)));
            return DispatchResult();
        });
    }
};

} // namespace ov::console
