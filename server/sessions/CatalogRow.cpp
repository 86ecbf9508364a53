#include "server/sessions/CatalogRow.h"

namespace ov {

CatalogRow::CatalogRow(std::initializer_list<std::pair<QString, Variant>> columns) : columns_(columns) {}

void CatalogRow::set(const QString& column, Variant value)
{
    for (auto& [name, held] : columns_) {
        if (name.compare(column, Qt::CaseInsensitive) == 0) {
            held = std::move(value);
            return;
        }
    }
    columns_.emplace_back(column, std::move(value));
}

Variant CatalogRow::value(const QString& column) const
{
    for (const auto& [name, held] : columns_)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return held;
    return Variant::null();
}

} // namespace ov
