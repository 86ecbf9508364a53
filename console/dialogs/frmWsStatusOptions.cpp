/*
 * Opens a server page whose address says how wide each status column is on screen at that moment.
 * ShowForm builds the address by walking a fixed table of query texts and column keys and asking
 * the host's workstation list for each width. The widths are read anew at each opening, so nothing
 * is kept here between two openings. Commands registered in the constructor hide the window.
 */
#include "console/dialogs/frmWsStatusOptions.h"

#include "console/statuslist/WorkstationList.h"

#include <QUrl>

#include <array>

namespace ov::console {
namespace {

struct WidthPair {
    const char* queryText;
    const char* columnKey;
};

// The two names are not always alike, as with "&Price=" for the column PriceList, so neither can
// be derived from the other.
constexpr std::array<WidthPair, 14> widthPairs = {{
    {"workstation=", "Name"},
    {"&state=", "State"},
    {"&BillID=", "BillID"},
    {"&Customer=", "Customer"},
    {"&LogonTime=", "LogonTime"},
    {"&ElapsedTime=", "ElapsedTime"},
    {"&Price=", "PriceList"},
    {"&Amount=", "Amount"},
    {"&Payment=", "Payment"},
    {"&Credit=", "Credit"},
    {"&App=", "ActiveApp"},
    {"&RTime=", "RemainingTime"},
    {"&RAmount=", "RemainingAmount"},
    {"&AwardedPoints=", "AwardedPoints"},
}};

// A single-precision width in its shortest text: 1440, 1234.5.
QString widthText(float twips)
{
    // Seven significant digits drop the noise of widening: 0.1f, which is 0.100000001490116 as a
    // double, comes out as 0.1.
    return QString::number(static_cast<double>(twips), 'g', 7);
}

} // namespace

PageDialogStyle frmWsStatusOptions::optionsStyle()
{
    PageDialogStyle style;
    style.widthTwips = 5000;
    style.heightTwips = 7100;
    style.captionNumber = 6520;
    style.caption = QStringLiteral("Workstation Status Options");
    style.window = DialogWindowKind::Single;
    style.writesWaitTextOnOpen = true;
    return style;
}

frmWsStatusOptions::frmWsStatusOptions(DialogHost& host, QWidget* owner)
    : ConsolePageDialog(optionsStyle(), host, owner)
{
    for (const char* command : {"cmdCancel", "cmdClose", "cmdSuccess"})
        knowCommand(QString::fromLatin1(command), [this] { hideWindow(); });
}

// A pID that is none of the three commands does nothing.
void frmWsStatusOptions::ShowForm(const QString& pID, std::int32_t)
{
    if (pID == QLatin1String("cmdShowOptions"))
        openModeless(consolePage(QStringLiteral("/ovm/ovwsStatusOptions.asp") + ColumnWidthsQuery()), false);
    else if (pID == QLatin1String("cmdCancel") || pID == QLatin1String("cmdClose"))
        hideWindow();
}

QString frmWsStatusOptions::ColumnWidthsQuery() const
{
    return columnWidthsQuery(host().workstationList());
}

QString frmWsStatusOptions::columnWidthsQuery(const WorkstationList& list)
{
    QString query = QStringLiteral("?");
    for (const WidthPair& pair : widthPairs) {
        const std::optional<float> width = list.columnWidthTwips(QString::fromLatin1(pair.columnKey));
        // Tests that a width exists, not its value: a State column of width 0 is still sent, as
        // "&state=0".
        if (width)
            query += QLatin1String(pair.queryText) + QString::fromLatin1(QUrl::toPercentEncoding(widthText(*width)));
    }
    return query;
}

} // namespace ov::console
