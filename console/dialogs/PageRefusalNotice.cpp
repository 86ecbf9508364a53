/*
 * Covers the browser with words for a 401 or 404 answer and a button that only emits closeClicked.
 * The notice starts hidden; showFor sets the words, brings it in front of its siblings and takes
 * the focus, and from then on Tab stays among its buttons.
 */
#include "console/dialogs/PageRefusalNotice.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ov::console {

using namespace Qt::StringLiterals;

PageRefusalNotice::PageRefusalNotice(QWidget* parent)
    : QWidget(parent), text_(new QLabel(this)), close_(new QPushButton(u"Close"_s, this))
{
    setObjectName(u"pageRefusalNotice"_s);
    // It hides the browser beneath it whole.
    setAutoFillBackground(true);
    text_->setWordWrap(true);
    // Plain text shows the path character by character; Qt's automatic detection could render a
    // path that holds markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    close_->setObjectName(u"pageRefusalClose"_s);
    close_->setAutoDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(text_, 1);
    layout->addWidget(close_, 0, Qt::AlignRight);
    connect(close_, &QPushButton::clicked, this, &PageRefusalNotice::closeClicked);
    hide();
}

bool PageRefusalNotice::explains(int httpStatus)
{
    return httpStatus == NotFound || httpStatus == Unauthorized;
}

// The server serves the html folder of its program folder, so a path names its file there.
QString PageRefusalNotice::textFor(int httpStatus, const QString& pagePath)
{
    // Every status but 401 gets the missing-page words, so explains() has to be asked first. In
    // those words arg() fills both %1 marks: "/ovm/ovNewShift.asp" also yields
    // "html/ovm/ovNewShift.asp".
    if (httpStatus == Unauthorized)
        return u"The server refused the page %1: it did not accept the operator's name and password."_s.arg(pagePath);
    return u"The server has no page %1. It looks for it as html%1 in its program folder."_s.arg(pagePath);
}

void PageRefusalNotice::showFor(int httpStatus, const QString& pagePath)
{
    text_->setText(textFor(httpStatus, pagePath));
    show();
    raise();
    close_->setFocus(Qt::OtherFocusReason);
}

bool PageRefusalNotice::focusNextPrevChild(bool next)
{
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    if (buttons.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const qsizetype at = buttons.indexOf(qobject_cast<QPushButton*>(focusWidget()));
    const qsizetype count = buttons.size();
    // Adding count - 1 steps back without a negative remainder: with 3 buttons, Backtab from 0
    // gives (0 + 2) % 3 = 2. When none of the buttons has the focus, either direction starts at
    // the first.
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    buttons.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QString PageRefusalNotice::text() const
{
    return text_->text();
}

} // namespace ov::console
