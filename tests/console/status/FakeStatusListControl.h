#pragma once

#include "console/statuslist/MenuItemGroup.h"
#include "console/statuslist/StatusListControl.h"

#include "common/settings/ProgramSettingsStore.h"

#include <QHash>
#include <QMap>

#include <vector>

namespace ov::console::test {

// A workstation list without widgets. Like the real list, it places its icons
// anew (on its own grid) whenever the view mode changes.
class FakeStatusListControl : public StatusListControl {
public:
    struct Row {
        QString key;
        QPointF place;
        QString text;
        QMap<int, QString> cells;
    };

    std::vector<Row> rows;
    QMap<QString, float> columnWidths;      // by column key
    std::vector<QString> headerImages{3};   // header n at index n - 1
    int mode = 3;
    int arrangementValue = 0;
    int key = 0;
    int order = 0;
    bool sorted = false;
    int refreshes = 0;
    int positionWrites = 0;

    void addRow(const QString& name, QPointF place, QMap<int, QString> cells = {})
    {
        rows.push_back(Row{name, place, name, std::move(cells)});
    }
    Row* row(const QString& name)
    {
        for (Row& r : rows)
            if (r.key == name)
                return &r;
        return nullptr;
    }
    const Row* row(const QString& name) const { return const_cast<FakeStatusListControl*>(this)->row(name); }

    QStringList keysInListOrder() const override
    {
        QStringList keys;
        for (const Row& r : rows)
            keys << r.key;
        return keys;
    }
    bool isSelected(const QString&) const override { return false; }
    QString currentKey() const override { return QString(); }
    std::optional<QString> cellText(const QString& name, int position) const override
    {
        const Row* r = row(name);
        if (!r || position < 2 || position > 14)
            return std::nullopt;
        return r->cells.value(position);
    }
    std::optional<float> columnWidthTwips(const QString& columnKey) const override
    {
        if (!columnWidths.contains(columnKey))
            return std::nullopt;
        return columnWidths.value(columnKey);
    }

    int viewMode() const override { return mode; }
    void setViewMode(int viewMode) override
    {
        mode = viewMode;
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].place = QPointF(720.0 * static_cast<double>(i), 0.0);
    }
    int arrangement() const override { return arrangementValue; }
    void setArrangement(int value) override { arrangementValue = value; }
    int sortKey() const override { return key; }
    void setSortKey(int value) override { key = value; }
    int sortOrder() const override { return order; }
    void setSortOrder(int value) override { order = value; }
    bool isSorted() const override { return sorted; }
    void setSorted(bool value) override { sorted = value; }
    int headerCount() const override { return static_cast<int>(headerImages.size()); }
    QString headerImage(int column) const override
    {
        return column >= 1 && column <= headerCount() ? headerImages[static_cast<std::size_t>(column - 1)] : QString();
    }
    bool setHeaderImage(int column, const QString& imageKey) override
    {
        if (column < 1 || column > headerCount())
            return false;
        headerImages[static_cast<std::size_t>(column - 1)] = imageKey;
        return true;
    }
    std::optional<QPointF> iconPositionTwips(const QString& name) const override
    {
        const Row* r = row(name);
        return r ? std::optional<QPointF>(r->place) : std::nullopt;
    }
    void setIconPositionTwips(const QString& name, QPointF leftTop) override
    {
        if (Row* r = row(name)) {
            r->place = leftTop;
            ++positionWrites;
        }
    }
    void setRowText(const QString& name, const QString& text) override
    {
        if (Row* r = row(name))
            r->text = text;
    }
    void refreshView() override { ++refreshes; }
};

// Menu items that, like menu actions, reverse their own check mark when chosen.
class FakeMenuItems : public MenuItemGroup {
public:
    explicit FakeMenuItems(int count) : checked(static_cast<std::size_t>(count)), enabled(static_cast<std::size_t>(count), true) {}

    std::vector<bool> checked;
    std::vector<bool> enabled;

    void choose(int index) { checked[static_cast<std::size_t>(index)] = !checked[static_cast<std::size_t>(index)]; }
    bool isChecked(int index) const override { return checked.at(static_cast<std::size_t>(index)); }
    void setChecked(int index, bool value) override { checked.at(static_cast<std::size_t>(index)) = value; }
    void setEnabled(int index, bool value) override { enabled.at(static_cast<std::size_t>(index)) = value; }
};

// The program folder's settings file, counting every access by section.
class CountingSettingsStore : public ProgramSettingsStore {
public:
    mutable QHash<QString, int> sectionReads;
    mutable QHash<QString, int> valueReads;
    QHash<QString, int> sectionWrites;
    QHash<QString, int> valueWrites;

    QString value(const QString& section, const QString& name, const QString& defaultValue) const override
    {
        ++valueReads[section];
        return ProgramSettingsStore::value(section, name, defaultValue);
    }
    void setValue(const QString& section, const QString& name, const QString& text) override
    {
        ++valueWrites[section];
        ProgramSettingsStore::setValue(section, name, text);
    }
    SettingsSection section(const QString& name) const override
    {
        ++sectionReads[name];
        return ProgramSettingsStore::section(name);
    }
    void setSection(const QString& name, const SettingsSection& values) override
    {
        ++sectionWrites[name];
        ProgramSettingsStore::setSection(name, values);
    }
};

} // namespace ov::console::test
