#include "console/mainwindow/frmMain.h"

#include "common/settings/RegistryModule.h"
#include "console/context/ConsoleContext.h"
#include "console/toolbar/ToolbarCustomizeDialog.h"

namespace ov::console {
namespace {

// Saved under "ToolBar" and read from "Toolbar": section names compare without
// regard to case, so both are the one section. Every operator shares the value
// while the login name stays empty.
QString valueName()
{
    return QStringLiteral("tb") + consoleContext().loginEmployee;
}

} // namespace

std::vector<ToolbarItem> frmMain::toolbarArrangement() const
{
    std::vector<ToolbarItem> items;
    for (QAction* action : toolBar_->actions())
        items.push_back({action->data().toString(), action->isVisible()});
    return items;
}

// The items in the given order and states. The "Orders" button keeps the
// visibility the orders count gave it.
void frmMain::arrangeToolbar(const std::vector<ToolbarItem>& items)
{
    std::vector<QAction*> ordered;
    for (const ToolbarItem& item : items) {
        QAction* action = toolButton(item.id);
        if (!action)
            return;
        ordered.push_back(action);
    }
    for (QAction* action : ordered)
        toolBar_->removeAction(action);
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        toolBar_->addAction(ordered[i]);
        if (ordered[i]->data().toString() != QLatin1String("Orders"))
            ordered[i]->setVisible(items[i].shown);
    }
}

void frmMain::saveToolbar()
{
    RegistryModule::SaveRegSetting(QStringLiteral("ToolBar"), valueName(),
                                   ToolbarLayout::toText(toolbarArrangement()));
}

// A stored layout that does not read leaves the toolbar as designed.
void frmMain::restoreSavedToolbar()
{
    toolBarTimer_.stop();
    const QString text = RegistryModule::GetRegSetting(QStringLiteral("Toolbar"), valueName(), QString());
    if (const auto items = ToolbarLayout::fromText(text))
        arrangeToolbar(*items);
}

void frmMain::customizeToolbar()
{
    QStringList captions;
    for (QAction* action : toolBar_->actions())
        captions << (action->isSeparator() ? QStringLiteral("Separator") : action->text());
    ToolbarCustomizeDialog dialog(toolbarArrangement(), captions, this);
    connect(&dialog, &ToolbarCustomizeDialog::changed, this, [this](const std::vector<ToolbarItem>& items) {
        arrangeToolbar(items);
        saveToolbar();
    });
    dialog.exec();
}

} // namespace ov::console
