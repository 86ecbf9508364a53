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

} // namespace ov::console
