#include "console/statuslist/ListLayout.h"

#include "common/automation/Conversions.h"
#include "common/settings/SettingsText.h"

#include <cmath>
#include <limits>
#include <optional>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

// The columns whose widths go to the server, in the order they are sent.
struct WidthColumn {
    const char* key;
    const char* fieldId;
};

constexpr WidthColumn widthColumns[] = {
    {"Name", "displayworkstationfield"},
    {"State", "displaystatefield"},
    {"BillID", "displaybillidfield"},
    {"Customer", "displaycustomerfield"},
    {"LogonTime", "displaylogontimefield"},
    {"ElapsedTime", "displayelapsedtimefield"},
    {"PriceList", "displaypricelistfield"},
    {"Amount", "displayamountfield"},
    {"Payment", "displaypaymentfield"},
    {"Credit", "displaycreditfield"},
    {"ActiveApp", "displayactiveappfield"},
    {"RemainingAmount", "displayremainingamountfield"},
    {"RemainingTime", "displayremainingtimefield"},
    {"AwardedPoints", "displayawardedpointsfield"},
};

// A stored coordinate as a single-precision number; nothing for a text that is
// no number or lies beyond the single-precision range, so the icon stays put.
std::optional<float> storedCoordinate(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const std::optional<double> number = toDouble(Variant(*text));
    if (!number || !std::isfinite(*number) || std::abs(*number) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*number);
}

QString coordinateText(qreal twips)
{
    return textOf(Variant(static_cast<float>(twips)));
}

} // namespace

ListLayout::ListLayout(StatusListControl& list, SettingsStore& store, const StatusFieldSettings& fields,
                       ReloadFieldSettings reloadFieldSettings, SendFieldWidth sendFieldWidth)
    : list_(list), store_(store), fields_(fields), reloadFieldSettings_(std::move(reloadFieldSettings)),
      sendFieldWidth_(std::move(sendFieldWidth))
{
}

QString ListLayout::iconText(const QString& name, const QString& elapsedTime, const QString& amount)
{
    return name + u": ET="_s + elapsedTime + u"; "_s + u" AM.= "_s + amount;
}

QString ListLayout::topSection(int viewMode)
{
    return u"wsViewPositionTop"_s + QString::number(viewMode);
}

QString ListLayout::leftSection(int viewMode)
{
    return u"wsViewPositionLeft"_s + QString::number(viewMode);
}

void ListLayout::restore()
{
    const int viewMode = list_.viewMode();
    if (viewMode == ReportView)
        restoreReportTexts();
    else
        restoreIconPositions(viewMode);
    list_.refreshView();
}

void ListLayout::save()
{
    const int viewMode = list_.viewMode();
    if (viewMode == ReportView)
        saveColumnWidths();
    else
        saveIconPositions(viewMode);
    store_.setValue(u"wsView"_s, u"LastView"_s, QString::number(viewMode));
}

// Each section is read once for all rows; a row without a stored value, or with
// one that does not convert, keeps its coordinate.
void ListLayout::restoreIconPositions(int viewMode)
{
    const SettingsSection tops = store_.section(topSection(viewMode));
    const SettingsSection lefts = store_.section(leftSection(viewMode));
    for (const QString& key : list_.keysInListOrder()) {
        if (const std::optional<QPointF> current = list_.iconPositionTwips(key)) {
            const std::optional<float> top = storedCoordinate(tops.value(key));
            const std::optional<float> left = storedCoordinate(lefts.value(key));
            if (top || left)
                list_.setIconPositionTwips(key, QPointF(left.value_or(current->x()), top.value_or(current->y())));
        }
        list_.setRowText(key, iconTextOf(key));
    }
}

void ListLayout::restoreReportTexts()
{
    if (reloadFieldSettings_)
        reloadFieldSettings_();
    for (const QString& key : list_.keysInListOrder())
        list_.setRowText(key, key);
}

// Every row's coordinates go into the two sections in one write each.
void ListLayout::saveIconPositions(int viewMode)
{
    SettingsSection tops;
    SettingsSection lefts;
    for (const QString& key : list_.keysInListOrder()) {
        const std::optional<QPointF> place = list_.iconPositionTwips(key);
        // A name no line of the settings file can hold keeps no place; the others still do.
        if (!place || SettingsText::unwritableName(key))
            continue;
        tops.set(key, coordinateText(place->y()));
        lefts.set(key, coordinateText(place->x()));
    }
    if (tops.isEmpty())
        return;
    store_.setSection(topSection(viewMode), tops);
    store_.setSection(leftSection(viewMode), lefts);
}

// A column the list does not have sends nothing; a hidden one has width 0.
void ListLayout::saveColumnWidths()
{
    if (!sendFieldWidth_)
        return;
    for (const WidthColumn& column : widthColumns)
        if (const std::optional<float> width = list_.columnWidthTwips(QString::fromLatin1(column.key)))
            sendFieldWidth_(QString::fromLatin1(column.fieldId), *width);
}

QString ListLayout::iconTextOf(const QString& key) const
{
    return iconText(key, cellAtFieldPosition(key, "displayelapsedtimefield"),
                    cellAtFieldPosition(key, "displayamountfield"));
}

QString ListLayout::cellAtFieldPosition(const QString& key, const char* fieldId) const
{
    const StatusFieldSetting* setting = fields_.find(QString::fromLatin1(fieldId));
    if (!setting)
        return QString();
    return list_.cellText(key, setting->Position).value_or(QString());
}

} // namespace ov::console
