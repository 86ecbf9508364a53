#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace ov::console {

// Shown over a page dialog's browser instead of the browser's own error page
// when the server has no such page (404) or did not accept the operator (401):
// what went wrong, in a few words, and a Close button.
class PageRefusalNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr int NotFound = 404;
    static constexpr int Unauthorized = 401;

    explicit PageRefusalNotice(QWidget* parent = nullptr);

    // Whether the server's answer is one the notice explains.
    static bool explains(int httpStatus);
    // The words for the answer to the page of that path ("/ovm/ovNewShift.asp").
    static QString textFor(int httpStatus, const QString& pagePath);

    void showFor(int httpStatus, const QString& pagePath);
    QString text() const;

signals:
    void closeClicked();

protected:
    // Tab and Backtab go round the notice's own buttons: the browser beneath
    // it would keep the keys to itself.
    bool focusNextPrevChild(bool next) override;

private:
    QLabel* text_;
    QPushButton* close_;
};

} // namespace ov::console
