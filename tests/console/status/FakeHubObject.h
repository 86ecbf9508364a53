#pragma once

#include "common/automation/Dispatch.h"
#include "common/automation/Variant.h"
#include "common/automation/VariantArray.h"

#include <QHash>

#include <memory>
#include <vector>

namespace ov::test {

// An object of the hub as the console reads it: named values, objects among
// them, and items for a for-each walk. A member it lacks fails as a late-bound
// call on a missing member does.
class FakeHubObject : public Dispatch {
public:
    FakeHubObject& with(const QString& member, Variant value)
    {
        values_.insert(member.toLower(), std::move(value));
        return *this;
    }
    FakeHubObject& withItems(std::vector<DispatchPtr> items)
    {
        items_ = std::move(items);
        return *this;
    }

    QString typeName() const override { return QStringLiteral("FakeHubObject"); }
    QStringList memberNames() const override { return values_.keys(); }

    DispatchResult invoke(const QString& member, CallKind, Arguments& arguments) override
    {
        if (member.compare(QLatin1String("Item"), Qt::CaseInsensitive) == 0 && !items_.empty())
            return itemNamed(arguments);
        if (member == QLatin1String(EnumeratorMember)) {
            std::vector<Variant> items;
            for (const DispatchPtr& item : items_)
                items.emplace_back(item);
            return DispatchResult(Variant(VariantArray::fromList(std::move(items))));
        }
        const auto found = values_.constFind(member.toLower());
        if (found == values_.constEnd())
            return DispatchResult::failure(438, QStringLiteral("Object doesn't support this property or method"));
        return DispatchResult(*found);
    }

private:
    // The item whose "wsName" is the first argument, as a hub answers Item(key).
    DispatchResult itemNamed(const Arguments& arguments) const
    {
        for (const DispatchPtr& item : items_) {
            const auto* fake = dynamic_cast<const FakeHubObject*>(item.get());
            const auto name = fake ? fake->values_.constFind(QStringLiteral("wsname")) : QHash<QString, Variant>::const_iterator();
            if (fake && name != fake->values_.constEnd() && !arguments.empty() && *name == arguments.front())
                return DispatchResult(Variant(item));
        }
        return DispatchResult::failure(5, QStringLiteral("Invalid procedure call or argument"));
    }

    QHash<QString, Variant> values_;
    std::vector<DispatchPtr> items_;
};

} // namespace ov::test
