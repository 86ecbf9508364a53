#include "console/toolbar/ToolbarIcons.h"

#include <QStandardPaths>

#include <array>

namespace ov::console {
namespace {

struct ToolbarPicture {
    const char* imageKey;
    const char* themeName; // a freedesktop icon name
};

constexpr std::array<ToolbarPicture, 12> pictures{{
    {"Logon", "dialog-password"},
    {"LogoffAndEnable", "system-log-out"},
    {"LogoffAndDisable", "system-lock-screen"},
    {"Customer", "contact-new"},
    {"NewShift", "appointment-new"},
    {"CloseShift", "appointment-missed"},
    {"SendMessage", "mail-send"},
    {"CleanUp", "edit-delete"},
    {"PrepaidCard", "document-print"},
    {"LogonMember", "system-users"},
    {"LogonVisitor", "user-available"},
    {"Orders", "task-due"},
}};

// Adwaita has full-colour pictures for every name above: a desktop whose own
// theme lacks them still shows them. A platform that names no theme or no theme
// folders (one without a desktop) is given Adwaita and the system's data folders.
void useFallbackTheme()
{
    static const bool once = [] {
        QStringList folders = QIcon::themeSearchPaths();
        for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                              QStringLiteral("icons"), QStandardPaths::LocateDirectory))
            if (!folders.contains(folder))
                folders << folder;
        QIcon::setThemeSearchPaths(folders);
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)once;
}

} // namespace

const QStringList& ToolbarIcons::keys()
{
    static const QStringList all = [] {
        QStringList names;
        for (const ToolbarPicture& picture : pictures)
            names << QLatin1String(picture.imageKey);
        return names;
    }();
    return all;
}

QIcon ToolbarIcons::icon(const QString& imageKey)
{
    useFallbackTheme();
    for (const ToolbarPicture& picture : pictures)
        if (imageKey == QLatin1String(picture.imageKey))
            return QIcon::fromTheme(QLatin1String(picture.themeName));
    return {};
}

} // namespace ov::console
