/*
 * Shows the question in the console's message box and reads the answer once ShowForm returns. The
 * console's end is tested first, so an ending console declines without the box's answer being
 * read.
 */
#include "console/commands/OperatorConfirmation.h"

#include "common/settings/ChangeLang.h"
#include "console/app/ConsoleEnd.h"
#include "console/app/ConsoleWindows.h"
#include "console/dialogs/frmMessageBox.h"

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

constexpr std::int16_t ConfirmationStyle = 2;

} // namespace

bool confirmedByOperator()
{
    frmMessageBox& box = ConsoleWindows::messageBox();
    box.ShowForm(u"ShowMessage"_s, ChangeLang::GetText(1025, u"Are you sure?"_s), u"1025"_s, QString(),
                 ConfirmationStyle);
    return !ConsoleEnd::isEnding() && box.OVActionApproved;
}

} // namespace ov::console
