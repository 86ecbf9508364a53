/*
 * Shows the toolbar items as a checkable list whose row order is the toolbar order. The list
 * widget is the only store: arrangement() reads ids and ticks back out of it. A tick reaches the
 * changed signal through itemChanged, a move emits it directly, and each signal carries the whole
 * arrangement.
 */
#include "console/toolbar/ToolbarCustomizeDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ov::console {
namespace {

constexpr int idRole = Qt::UserRole;

} // namespace

ToolbarCustomizeDialog::ToolbarCustomizeDialog(const std::vector<ToolbarItem>& items, const QStringList& captions,
                                               QWidget* owner)
    : QDialog(owner), list_(new QListWidget(this))
{
    setObjectName(QStringLiteral("ToolbarCustomizeDialog"));
    setWindowTitle(QStringLiteral("Customize Toolbar"));
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* row = new QListWidgetItem(captions.value(static_cast<qsizetype>(i)), list_);
        row->setData(idRole, items[i].id);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(items[i].shown ? Qt::Checked : Qt::Unchecked);
    }
    // Connected only after the rows are filled: setting the data and ticks above would otherwise
    // emit changed for a half-built list.
    connect(list_, &QListWidget::itemChanged, this, [this] { emit changed(arrangement()); });
    auto* up = new QPushButton(QStringLiteral("Move Up"), this);
    auto* down = new QPushButton(QStringLiteral("Move Down"), this);
    connect(up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(up);
    buttons->addWidget(down);
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(list_, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(close);
}

std::vector<ToolbarItem> ToolbarCustomizeDialog::arrangement() const
{
    std::vector<ToolbarItem> items;
    for (int i = 0; i < list_->count(); ++i)
        items.push_back({list_->item(i)->data(idRole).toString(), list_->item(i)->checkState() == Qt::Checked});
    return items;
}

bool ToolbarCustomizeDialog::selectItem(const QString& id)
{
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->data(idRole).toString() == id) {
            list_->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

void ToolbarCustomizeDialog::toggleCurrent()
{
    if (QListWidgetItem* row = list_->currentItem())
        row->setCheckState(row->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void ToolbarCustomizeDialog::moveCurrent(int step)
{
    const int from = list_->currentRow();
    const int to = from + step;
    // Without a current row, from is -1 and a step of 1 would give 0, a real row, so from is
    // checked as well. Moving up from row 0 or down from the last row also leaves the list alone.
    if (from < 0 || to < 0 || to >= list_->count())
        return;
    // takeItem hands the item over to this method and insertItem gives it back to the list.
    // Neither emits itemChanged, so the move is reported below. With rows A, B, C, moving A down
    // inserts it at 1: B, A, C.
    QListWidgetItem* row = list_->takeItem(from);
    list_->insertItem(to, row);
    // Keeps the moved item current, so a further click moves it on.
    list_->setCurrentRow(to);
    emit changed(arrangement());
}

} // namespace ov::console
