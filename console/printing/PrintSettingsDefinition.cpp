#include "console/printing/PrintSettingsDefinition.h"

#include "common/settings/ChangeLang.h"

namespace ov::console {

using namespace Qt::StringLiterals;

namespace {

const QString LineBreak = u"\r\n"_s;

QString starRow()
{
    return QString(37, u'*');
}

} // namespace

QString defaultHeaderText()
{
    return LineBreak + starRow() + LineBreak + QString(16, u' ') + ChangeLang::GetText(3803, u"Company Name"_s) + LineBreak +
           starRow();
}

QString defaultFooterText()
{
    return starRow() + LineBreak + ChangeLang::GetText(925, u"Bottom Of Receipt Message"_s) + LineBreak + starRow();
}

} // namespace ov::console
