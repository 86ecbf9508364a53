#pragma once

#include "console/statuslist/StatusFieldSettings.h"
#include "console/statuslist/StatusListControl.h"

#include "common/settings/SettingsStore.h"

#include <QString>

#include <functional>

namespace ov::console {

// The workstation list's layout across runs: in the icon views each icon's
// position, per view and workstation, in the settings store; in the report view
// the column widths, on the server; in every view the view mode itself.
class ListLayout {
public:
    static constexpr int ReportView = 3;

    // Reloads the status column settings from the server.
    using ReloadFieldSettings = std::function<void()>;
    // Stores one status field's column width (twips) on the server.
    using SendFieldWidth = std::function<void(const QString& fieldId, float widthTwips)>;

    ListLayout(StatusListControl& list, SettingsStore& store, const StatusFieldSettings& fields,
               ReloadFieldSettings reloadFieldSettings, SendFieldWidth sendFieldWidth);

    // Applies the stored layout to the view in force and sets the row texts.
    void restore();
    // Stores the layout of the view in force, and the view as the last one.
    void save();

    // The label of a row in the icon views.
    static QString iconText(const QString& name, const QString& elapsedTime, const QString& amount);
    static QString topSection(int viewMode);
    static QString leftSection(int viewMode);

private:
    void restoreIconPositions(int viewMode);
    void restoreReportTexts();
    void saveIconPositions(int viewMode);
    void saveColumnWidths();
    QString iconTextOf(const QString& key) const;
    QString cellAtFieldPosition(const QString& key, const char* fieldId) const;

    StatusListControl& list_;
    SettingsStore& store_;
    const StatusFieldSettings& fields_;
    ReloadFieldSettings reloadFieldSettings_;
    SendFieldWidth sendFieldWidth_;
};

} // namespace ov::console
