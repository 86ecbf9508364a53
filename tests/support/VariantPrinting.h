#pragma once

#include "common/automation/Conversions.h"
#include "common/automation/Variant.h"

#include <ostream>

namespace ov {
// Readable values in failure messages: the kind and the text form.
inline void PrintTo(const Variant& value, std::ostream* os)
{
    *os << Variant::typeName(value.type()).toStdString() << " " << textOf(value).toStdString();
}
} // namespace ov
