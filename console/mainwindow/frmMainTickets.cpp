// The tickets pane: a new ticket, logged on at an idle workstation through the
// page's command or a drop on the list; the page's result prints the ticket.
#include "console/mainwindow/frmMain.h"

#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "console/dialogs/frmMessageBox.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"

#include <QCursor>
#include <QMenu>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

constexpr std::int16_t NoticeStyle = 1;

// A form control of the page by its id, else by its name.
const ControlSnapshot* inputOf(const PageSnapshot& page, const QString& idOrName)
{
    for (const ControlSnapshot& control : page.controls) {
        if (control.id == idOrName)
            return &control;
    }
    for (const ControlSnapshot& control : page.controls) {
        if (control.name == idOrName)
            return &control;
    }
    return nullptr;
}

template <typename Number, typename Convert>
void takeInput(const PageSnapshot& page, const QString& idOrName, Convert convert, Number& into)
{
    if (const ControlSnapshot* input = inputOf(page, idOrName)) {
        if (const auto value = convert(Variant(input->value)))
            into = *value;
    }
}

} // namespace

void frmMain::connectTicketsPane()
{
    cardWorkstationList_ = std::make_unique<IdleWorkstationMenu>(
        menu(u"mnuCardLogon"_s), u"mnuCardIdleWorkstations"_s, [this](const QString& wsName) { LogonCard(wsName); });
    connect(wbNewCard_, &PageView::loaded, this, &frmMain::wbNewCardRead);
    connect(wbNewCard_, &PageView::clicked, this, &frmMain::wbNewCardRead);
    connect(wbNewCard_, &PageView::dragStarted, this, &frmMain::wbNewCardDragStart);
    connect(wbNewCard_, &PageView::dragEnded, this, &frmMain::wbNewCardDragEnd);
    connect(wbNewCard_, &PageView::opening, this, [this] { ticketLogon_ = {}; });
    consoleContext().moneyInFlight.add(this, [this] { return ticketLogonOnItsWay(); });
}

// A ticket sent to a workstation carries its payment and credit: until the
// pane has its answer, the ticket may have been booked.
std::optional<MoneyCommand> frmMain::ticketLogonOnItsWay() const
{
    if (ticketLogon_.isEmpty() || !wbNewCard_->pageOnItsWay())
        return std::nullopt;
    return ticketLogon_;
}

// Every completion is read, so a result page reports as soon as it has loaded;
// a completion that reports nothing (a frame's, another site's) reads no command.
void frmMain::wbNewCardRead(const PageSnapshot& snapshot)
{
    SelectedCard.FindSelected(snapshot);
    DoCardCommand();
}

// The values the operator typed into the ticket go with it.
void frmMain::wbNewCardDragStart(const PageSnapshot& snapshot, const QString& nonce)
{
    SelectedCard.FindSelected(snapshot);
    clearDragMarks();
    ValidDragDropCard = SelectedCard.ValidObject;
    cardDragNonce_ = ValidDragDropCard ? nonce : QString();
    if (ValidDragDropCard)
        rereadTicketInputs(snapshot);
}

void frmMain::rereadTicketInputs(const PageSnapshot& snapshot)
{
    takeInput(snapshot, u"txtCredit"_s, toDouble, SelectedCard.credit);
    takeInput(snapshot, u"txtPayment"_s, toDouble, SelectedCard.PaymentAmount);
    takeInput(snapshot, u"chkChangePassword"_s, toInteger, SelectedCard.ChangePassword);
}

void frmMain::wbNewCardDragEnd(const QString& nonce)
{
    if (!cardDragNonce_.isEmpty() && nonce == cardDragNonce_) {
        ValidDragDropCard = false;
        cardDragNonce_.clear();
    }
}

void frmMain::showNewTicket()
{
    wbNewCard_->open(PageAddress(consoleContext().pageSite(), u"/ovm/OVPrepaidCard.asp"_s).add(u"action"_s, u"GenerateNew"_s),
                     {true, authorizationHeader()});
}

void frmMain::DoCardCommand()
{
    const ovWebBrowser& card = SelectedCard;
    if (!card.ValidObject || !card.ValidCommand)
        return;
    const QString& command = card.SelectedCommand;
    if (command == u"cmdLogon"_s) {
        FillWorkstationList();
        if (cardWorkstationList_->isEnabled()) {
            // Hidden while the Bills pop-up shows; a hidden entry's submenu does not pop up.
            menuItem(u"mnuCardLogon"_s)->setVisible(true);
            cardWorkstationList_->submenu()->popup(QCursor::pos());
        }
        else
            showNoIdleWorkstation();
    } else if (command == u"cmdSuccessPrint"_s) {
        showNewTicket();
        PrepaidCardPrint(card.CustomerID, card.CustomerPassword, card.CustomerGroup, card.credit, card.PaymentAmount,
                         card.ExpirationDays);
        RefreshBills();
    } else if (command == u"cmdError"_s) {
        ConsoleWindows::messageBox().ShowForm(u"ShowMessage"_s, card.ErrorMsg, card.ErrorID, QString(), NoticeStyle);
    }
}

void frmMain::FillWorkstationList()
{
    cardWorkstationList_->fill(consoleContext().serverWorkstations);
}

void frmMain::LogonCard(const QString& wsName)
{
    const ovWebBrowser& card = SelectedCard;
    if (!card.ValidObject)
        return;
    PageAddress address(consoleContext().pageSite(), u"/ovm/OVPrepaidCard.asp"_s);
    address.add(u"action"_s, u"LogonCard"_s)
        .add(u"ID"_s, card.CustomerID)
        .add(u"group"_s, card.CustomerGroup)
        .add(u"Password"_s, card.CustomerPassword)
        .add(u"Credit"_s, formatNumber(card.credit))
        .add(u"ExpDays"_s, QString::number(card.ExpirationDays))
        .add(u"Payment"_s, formatNumber(card.PaymentAmount))
        .add(u"ChangePassword"_s, QString::number(card.ChangePassword))
        .add(u"wsName"_s, wsName);
    wbNewCard_->open(address);
    ticketLogon_ = {ChangeLang::GetText(7023, u"Customer Tickets"_s),
                    {{u"customer"_s, card.CustomerID},
                     {u"credit"_s, formatNumber(card.credit)},
                     {u"amount"_s, formatNumber(card.PaymentAmount)},
                     {u"workstation"_s, wsName}}};
    RefreshBills();
}

} // namespace ov::console
