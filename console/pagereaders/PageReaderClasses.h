#pragma once

#include "common/automation/Dispatch.h"

#include <QList>
#include <QString>

#include <functional>

namespace ov::console {

// A page reader class that outside callers may create by its name.
struct PageReaderClass {
    QString name;
    std::function<DispatchPtr()> create;
};

// The eight page reader classes, ovWebBrowser first.
const QList<PageReaderClass>& pageReaderClasses();

// A new reader of the class of that name, matched without regard to case;
// nullptr for any other name.
DispatchPtr createPageReader(const QString& name);

} // namespace ov::console
