#include "console/printing/ChooseFont.h"

#include "common/automation/Conversions.h"
#include "common/automation/Currency.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace ov::console {

using namespace Qt::StringLiterals;

namespace {

constexpr int FirstCallPointSizeTenths = 100;
constexpr int BoldWeight = 700;
constexpr int LightWeight = 200;
constexpr int NormalWeight = 400;
constexpr qsizetype MaxFaceName = 31;

// The four fields of a transfer text: before the first comma, between the first
// and the second, between the second and the last, after the last. A field
// missing from the text is nullopt.
struct TransferFields {
    QString first;
    std::optional<QString> second, third, last;
};

TransferFields cut(const QString& text)
{
    TransferFields fields;
    const qsizetype firstComma = text.indexOf(u',');
    if (firstComma < 0) {
        fields.first = text;
        return fields;
    }
    fields.first = text.left(firstComma);
    const qsizetype secondComma = text.indexOf(u',', firstComma + 1);
    const qsizetype lastComma = text.lastIndexOf(u',');
    const qsizetype secondEnd = secondComma < 0 ? text.size() : secondComma;
    fields.second = text.mid(firstComma + 1, secondEnd - firstComma - 1);
    if (secondComma >= 0 && lastComma > secondComma)
        fields.third = text.mid(secondComma + 1, lastComma - secondComma - 1);
    fields.last = text.mid(lastComma + 1);
    return fields;
}

// A whole number in range, or nullopt when the field is missing or no number.
std::optional<long long> wholeNumber(const std::optional<QString>& field, long long low, long long high)
{
    if (!field)
        return std::nullopt;
    const std::optional<double> number = toDouble(Variant(field->trimmed()));
    if (!number)
        return std::nullopt;
    const double rounded = roundHalfEven(*number);
    if (rounded < static_cast<double>(low) || rounded > static_cast<double>(high))
        return std::nullopt;
    return static_cast<long long>(rounded);
}

std::uint8_t flag(const std::optional<QString>& field)
{
    const auto number = wholeNumber(field, -255, 255);
    return number ? static_cast<std::uint8_t>(std::llabs(*number)) : 0;
}

QString flagText(bool value)
{
    return value ? u"1"_s : u"0"_s;
}

} // namespace

QString ChooseFont::fontText(const ReceiptFont& font)
{
    return QStringList{font.Name, QString::number(font.CharSet), QString::number(font.Color), QString::number(font.Size)}
        .join(u',');
}

QString ChooseFont::styleText(const ReceiptFont& font)
{
    return QStringList{flagText(font.Bold), flagText(font.Italic), flagText(font.Underline), flagText(font.StrikeOut)}
        .join(u',');
}

ReceiptFont ChooseFont::PickFont(QWidget* owner, const ReceiptFont& font)
{
    if (font.Name.isEmpty())
        return ShowFontDialog(owner, u"Courier New"_s + u",0,8"_s, u"0,0,0,0"_s);
    return ShowFontDialog(owner, fontText(font), styleText(font));
}

ReceiptFont ChooseFont::ShowFontDialog(QWidget* owner, const QString& fontText, const QString& styleText)
{
    if (state_.pointSizeTenths == 0)
        state_.pointSizeTenths = FirstCallPointSizeTenths;

    const TransferFields font = cut(fontText);
    FontDialogStart start;
    start.faceName = font.first.left(MaxFaceName);
    start.charSet = static_cast<std::uint8_t>(wholeNumber(font.second, 0, 255).value_or(0));
    if (const auto color = wholeNumber(font.third, std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max()))
        state_.color = static_cast<std::uint32_t>(*color);
    start.color = state_.color;
    start.pointSize = static_cast<int>(wholeNumber(font.last, 0, std::numeric_limits<std::int16_t>::max()).value_or(0));

    const TransferFields style = cut(styleText);
    start.weight = flag(style.first) == 1 ? BoldWeight : LightWeight;
    start.italic = flag(style.second);
    start.underline = flag(style.third);
    start.strikeOut = flag(style.last);

    const std::optional<FontDialogChoice> choice = dialog_->run(owner, start);
    if (!choice) {
        ReceiptFont cancelled;
        cancelled.Cancelled = true;
        return cancelled;
    }
    state_.pointSizeTenths = choice->pointSizeTenths;
    state_.color = choice->color;

    ReceiptFont chosen;
    chosen.Name = choice->faceName.left(MaxFaceName);
    chosen.Bold = choice->weight > NormalWeight;
    chosen.Italic = choice->italic;
    chosen.Underline = choice->underline;
    chosen.StrikeOut = choice->strikeOut;
    chosen.Size = static_cast<std::int16_t>(roundHalfEven(choice->pointSizeTenths / 10.0));
    chosen.Color = static_cast<std::int32_t>(state_.color);
    chosen.CharSet = choice->charSet;
    return chosen;
}

} // namespace ov::console
