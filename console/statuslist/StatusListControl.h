#pragma once

#include "console/statuslist/WorkstationList.h"

#include <QPointF>
#include <QString>

#include <optional>

namespace ov::console {

// The properties of the workstation status list that the main window's view,
// arrangement, sort and layout routines set and read. The list implements it;
// tests of those routines hand a small fake.
class StatusListControl : public WorkstationList {
public:
    // 0 large icons, 1 small icons, 2 list, 3 report.
    virtual int viewMode() const = 0;
    virtual void setViewMode(int mode) = 0;

    // 0 none, 2 automatic from the top: the icons re-flow in list order.
    virtual int arrangement() const = 0;
    virtual void setArrangement(int arrangement) = 0;

    // Sort key 0 is the row's label, k the column at position k + 1; order 0 is
    // ascending, 1 descending. While sorting is on the rows keep that order,
    // and every change of key or order re-orders them.
    virtual int sortKey() const = 0;
    virtual void setSortKey(int key) = 0;
    virtual int sortOrder() const = 0;
    virtual void setSortOrder(int order) = 0;
    virtual bool isSorted() const = 0;
    virtual void setSorted(bool sorted) = 0;

    // The number of columns (headers) the list has.
    virtual int headerCount() const = 0;
    // The image of the 1-based column header: "Asc", "Desc", or empty for none.
    // Setting it on a column that does not exist changes nothing and gives false.
    virtual QString headerImage(int column) const = 0;
    virtual bool setHeaderImage(int column, const QString& imageKey) = 0;

    // A row's icon position in the icon views in twips (x left, y top);
    // nothing for a key without a row.
    virtual std::optional<QPointF> iconPositionTwips(const QString& key) const = 0;
    virtual void setIconPositionTwips(const QString& key, QPointF leftTop) = 0;
    // The row's label: the name in the report view, a longer text in the icon views.
    virtual void setRowText(const QString& key, const QString& text) = 0;
    // Redraws the list after its rows were moved or relabelled.
    virtual void refreshView() = 0;
};

} // namespace ov::console
