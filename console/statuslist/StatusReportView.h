#pragma once

#include <QTreeView>

namespace ov::console {

// The report view of the workstation status list: a line of columns per row.
// Without full-row selection only the label column hits a row, so a click on
// another cell selects nothing.
class StatusReportView : public QTreeView {
    Q_OBJECT
public:
    explicit StatusReportView(QWidget* parent = nullptr);

    bool fullRowSelect() const { return fullRowSelect_; }
    void setFullRowSelect(bool on);

    QModelIndex indexAt(const QPoint& point) const override;

signals:
    void rightButtonPressed();
    void released();
    void focusGained();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool fullRowSelect_ = false;
};

} // namespace ov::console
