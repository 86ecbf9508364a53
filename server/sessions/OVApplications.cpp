#include "server/sessions/OVApplications.h"

#include "common/automation/PropertyBinding.h"
#include "server/sessions/CollectionMembers.h"

namespace ov {

bool OVApplications::holdsKey(const QString& key) const
{
    for (const Entry& entry : entries_)
        if (entry.key && entry.key->compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<std::size_t> OVApplications::positionOf(const Variant& keyOrPosition) const
{
    if (keyOrPosition.type() == Variant::Type::String) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].key && entries_[i].key->compare(keyOrPosition.asString(), Qt::CaseInsensitive) == 0)
                return i;
        return std::nullopt;
    }
    const auto position = keyOrPosition.isNumeric() ? toLong(keyOrPosition) : std::nullopt;
    if (!position || *position < 1 || *position > Count())
        return std::nullopt;
    return static_cast<std::size_t>(*position - 1);
}

OVApplications::ApplicationPtr OVApplications::Add(const QString& ID, const QString& Description, const QString& sKey,
                                                   std::int32_t sHwnd, const QString& sTitle)
{
    auto application = std::make_shared<OvApplication>();
    application->ID = ID;
    application->Description = Description;
    application->hwnd = sHwnd;
    application->Title = sTitle;
    if (sKey.isEmpty())
        entries_.push_back({std::nullopt, application});
    else if (!holdsKey(ID))
        entries_.push_back({ID, application});
    return application;
}

OVApplications::ApplicationPtr OVApplications::AddToDatabase(const QString& ID, const QString& Description,
                                                             const QString& sKey)
{
    ApplicationPtr application = Add(ID, Description, sKey);
    if (store_)
        store_->AddApplication(ID, Description);
    return application;
}

OVApplications::ApplicationPtr OVApplications::Item(const Variant& vntIndexKey) const
{
    const auto position = positionOf(vntIndexKey);
    return position ? entries_[*position].application : nullptr;
}

bool OVApplications::Remove(const Variant& vntIndexKey)
{
    const auto position = positionOf(vntIndexKey);
    if (!position)
        return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*position));
    return true;
}

std::vector<OVApplications::ApplicationPtr> OVApplications::NewEnum() const
{
    std::vector<ApplicationPtr> out;
    for (const Entry& entry : entries_)
        out.push_back(entry.application);
    return out;
}

// Rows without an id or a description are skipped, and so is a second row of an id.
void OVApplications::PopulateFromDatabase()
{
    entries_.clear();
    const CatalogRead rows = store_ ? store_->Applications() : std::nullopt;
    if (!rows)
        return;
    for (const CatalogRow& row : *rows) {
        const auto id = row.get<QString>(QStringLiteral("aID"));
        const auto description = row.get<QString>(QStringLiteral("aDescription"));
        if (!id || !description || id->isEmpty() || description->isEmpty())
            continue;
        Add(*id, *description, *id);
    }
}

const MemberTable<OvApplication>& OvApplication::members()
{
    static const MemberTable<OvApplication> table = [] {
        using T = OvApplication;
        MemberTable<T> t(QStringLiteral("OvApplication"));
        publicVariable(t, QStringLiteral("ID"), &T::ID);
        publicVariable(t, QStringLiteral("Description"), &T::Description);
        publicVariable(t, QStringLiteral("hwnd"), &T::hwnd);
        publicVariable(t, QStringLiteral("Title"), &T::Title);
        return t;
    }();
    return table;
}

const MemberTable<OVApplications>& OVApplications::members()
{
    static const MemberTable<OVApplications> table = [] {
        using T = OVApplications;
        MemberTable<T> t(QStringLiteral("OVApplications"));
        t.method(QStringLiteral("Add"), &T::Add, defaults(QString(), std::int32_t(0), QString()));
        t.method(QStringLiteral("AddToDatabase"), &T::AddToDatabase, defaults(QString()));
        addCollectionMembers(t, UnknownKeyOnRemove::Reported);
        t.method(QStringLiteral("PopulateFromDatabase"), &T::PopulateFromDatabase);
        t.defaultMember(QStringLiteral("Item"));
        return t;
    }();
    return table;
}

} // namespace ov
