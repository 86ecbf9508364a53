#include "console/mainwindow/frmMain.h"

#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "console/context/ConsoleContext.h"
#include "console/app/MainModule.h"
#include "console/hub/HubClient.h"
#include "console/statuslist/StatusCellText.h"
#include "console/statuslist/StatusColumns.h"
#include "console/statuslist/StatusListView.h"
#include "console/statuslist/WorkstationObjectReader.h"

namespace ov::console {

namespace {

using namespace Qt::StringLiterals;

constexpr int ReportView = 3;
constexpr int FirstColumnIndex = 2;
constexpr int LastColumnIndex = 14;

} // namespace

// Columns and rows anew from the hub's objects. Pending events are not let in
// half-way: a notification waits on the event loop and runs after the rebuild,
// so a rebuild is never entered again from inside itself.
void frmMain::LoadListView()
{
    list_->rows().setRows({});
    list_->clearColumns();
    addListColumns();
    addObjectRows();
    finishListRebuild();
}

// The name column, then for each index 2 to 14 the column whose Position it is.
void frmMain::addListColumns()
{
    StatusFieldSettings& settings = consoleContext().statusFieldSettings;
    const StatusFieldSetting* name = settings.find(QLatin1String(NameFieldId));
    const bool nameShown = name != nullptr && name->Display != 0;
    list_->addColumn(1, u"Name"_s, ChangeLang::GetText(2041, u"Workstation"_s), nameShown ? px(static_cast<float>(name->Width)) : 0,
                     0);
    // Without a name to click on, a click anywhere in a row selects it.
    list_->setFullRowSelect(!nameShown);
    for (int index = FirstColumnIndex; index <= LastColumnIndex; ++index) {
        for (const StatusColumn& column : statusColumns()) {
            StatusFieldSetting* setting = settings.find(QLatin1String(column.fieldId));
            if (setting == nullptr || setting->Position != index)
                continue;
            QString key = QLatin1String(column.key);
            MainModule::AddStatusColumn(*setting, key, column.captionNumber, setting->Width, column.alignment);
        }
    }
}

void frmMain::addObjectRows()
{
    const ConsoleContext& context = consoleContext();
    if (!context.serverWorkstations)
        return;
    const StatusFieldSetting* state = context.statusFieldSettings.find(QLatin1String(StateFieldId));
    const bool withState = state != nullptr && state->Display != 0;
    StatusRows builder(context.statusFieldSettings);
    std::vector<WorkstationRow> rows;
    for (const WorkstationClient& workstation : HubClient(context.serverWorkstations).workstations()) {
        const WorkstationObjectValues values = WorkstationObjectReader::read(*workstation.object(), withState);
        // A row needs its key: a workstation whose name cannot be read gets none.
        if (values.wsName.isEmpty())
            continue;
        rows.push_back(builder.fromObjects(values));
    }
    list_->rows().setRows(std::move(rows));
}

// The finishing steps of both rebuilds: layout, command states, sort.
void frmMain::finishListRebuild()
{
    RestoreListLayout();
    UpdateWorkstationMenus();
    SortWSListView();
}

void frmMain::RefreshListView(const QString& document)
{
    list_->rows().refreshFromStatusDocument(document);
    finishListRebuild();
}

void frmMain::UpdateWsRow(const QString& document)
{
    list_->rows().updateFromStatusDocument(document, reportView());
    UpdateWorkstationMenus();
}

bool frmMain::reportView() const
{
    return list_->viewMode() == ReportView;
}

void frmMain::SortWSListView()
{
    if (!reportView())
        return;
    const auto column = toInteger(Variant(sort_.SortColumn));
    const auto direction = toLong(Variant(sort_.SortDirection));
    if (!column || !direction)
        return;
    list_->setSortKey(*column);
    list_->setSortOrder(*direction);
    list_->setSorted(true);
    list_->setHeaderImage(*column + 1, *direction != 0 ? u"Desc"_s : u"Asc"_s);
}

Variant frmMain::BlankIfNegative(const Variant& value) const
{
    return StatusCellText::BlankIfNegative(value);
}

} // namespace ov::console
