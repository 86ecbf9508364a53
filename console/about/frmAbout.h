#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace ov::console {

// The about box: the product's banner, its name and the version line; OK,
// Return and Esc unload it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);

    // Shows the box modally over its owner.
    void showAbout();

    QLabel* lblName() const { return lblName_; }
    QLabel* lblVersion() const { return lblVersion_; }
    QPushButton* cmdOK() const { return cmdOK_; }

private:
    void place();

    QLabel* picture_;
    QLabel* lblName_;
    QLabel* lblVersion_;
    QPushButton* cmdOK_;
};

} // namespace ov::console
