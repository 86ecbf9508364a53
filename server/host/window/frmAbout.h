#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace ov {

// The server's about box: the product line and the version line of the
// program's version. Return, Escape or OK close it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner);

    // "Version " + major + " (Build " + minor + revision + ")", the numbers in
    // plain decimal with nothing between the last two.
    static QString versionLine(int major, int minor, int revision);

    QString productText() const;
    QString versionText() const;

private:
    void ChangeLang();

    QLabel* product_ = nullptr;
    QLabel* version_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
};

} // namespace ov
