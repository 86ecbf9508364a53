#include "server/sessions/OVAdvertisementProfile.h"

#include "common/automation/PropertyBinding.h"

namespace ov {

namespace {

constexpr QChar FieldEnd = u'|';

} // namespace

QString OVAdvertisementProfile::ReplaceServerTag(const QString& address) const
{
    QString replaced = address;
    return replaced.replace(QString::fromLatin1(ServerTag),
                            serverAddress_.serverNameOrIp + u':' + serverAddress_.httpPort);
}

// Fields are not escaped: the client splits the list at every "|".
void OVAdvertisementProfile::FromDatabase()
{
    if (server_)
        serverAddress_ = server_->ServerSettings();
    const CatalogRead rows = source_ ? source_->AdvertisementProfile(Name) : std::nullopt;
    if (!rows || rows->empty())
        return;
    QString list = QString::number(StartAfter) + FieldEnd + QString::number(rows->size()) + FieldEnd;
    for (const CatalogRow& row : *rows) {
        list += ReplaceServerTag(textOf(row.value(QStringLiteral("apdURL"))).toLower()) + FieldEnd;
        list += textOf(row.value(QStringLiteral("apdDuration"))) + FieldEnd;
    }
    AdProfile = list;
}

const MemberTable<OVAdvertisementProfile>& OVAdvertisementProfile::members()
{
    static const MemberTable<OVAdvertisementProfile> table = [] {
        using T = OVAdvertisementProfile;
        MemberTable<T> t(QStringLiteral("OVAdvertisementProfile"));
        publicVariable(t, QStringLiteral("Name"), &T::Name);
        publicVariable(t, QStringLiteral("Default"), &T::Default);
        publicVariable(t, QStringLiteral("StartAfter"), &T::StartAfter);
        publicVariable(t, QStringLiteral("AdProfile"), &T::AdProfile);
        t.method(QStringLiteral("FromDatabase"), &T::FromDatabase);
        return t;
    }();
    return table;
}

} // namespace ov
