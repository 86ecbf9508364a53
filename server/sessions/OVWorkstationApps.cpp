// Programs and windows reported by the client.
#include "server/sessions/OVWorkstation.h"

#include "common/automation/Conversions.h"
#include "server/sessions/ClientMessageFields.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/WorkstationCatalogues.h"

namespace ov {

namespace {
// The text after the last backslash or slash.
QString fileNameOfPath(const QString& path)
{
    const int cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return cut < 0 ? path : path.mid(cut + 1);
}
} // namespace

void OVWorkstation::registerProgram(const QString& key, const QString& path)
{
    const QString name = fileNameOfPath(path);
    OVApplications& catalogue = *context_.applications;
    if (!catalogue.Item(Variant(name)))
        catalogue.AddToDatabase(name, name, key);
}

void OVWorkstation::RegisterNewApp(const QString& key, const QString& path)
{
    registerProgram(key, path);
}

void OVWorkstation::ActivateApp(const QString& key, const QString& path, const QString& hwnd)
{
    if (const auto handle = toLong(Variant(hwnd.trimmed())))
        ActiveAppHwnd = *handle;
    ActiveApp = fileNameOfPath(path);
    registerProgram(key, path);
    context_.consoles.UpdateNewApp(wsName, ActiveApp);
}

void OVWorkstation::ProcessOpenApplications(const QString&)
{
    using Fields = ClientMessageFields::OpenWindows;
    const auto count = toLong(Variant(field(Fields::Count).trimmed()));
    if (!count)
        return;
    auto windows = std::make_shared<OVApplications>();
    // A window past the field table is not read.
    const int listed = static_cast<int>(std::min<std::int32_t>(*count, Fields::MostRead));
    for (int i = 0; i < listed; ++i) {
        const int first = Fields::First + Fields::PerWindow * i;
        const auto handle = toLong(Variant(field(first).trimmed()));
        if (!handle)
            break;
        const QString id = QString::number(*handle);
        windows->Add(id, field(first + 1), id, *handle, field(first + 2)); // a listed handle keeps its first
    }
    openApplications = std::move(windows);
}

void OVWorkstation::DisplayOpenApp()
{
    // Shown to nobody at the server's screen: written to the log instead. A
    // caller may have set the list to Nothing: that shows as an empty list.
    const auto windows = openApplications ? openApplications : std::make_shared<OVApplications>();
    QString list;
    for (const auto& w : windows->NewEnum())
        list += u';' + QString::number(w->hwnd) + u',' + w->Description + u',' + w->Title;
    context_.report(wsName, QString::number(windows->Count()) + u' ' + list);
}

} // namespace ov
