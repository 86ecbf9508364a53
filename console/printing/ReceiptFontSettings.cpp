/*
 * Turns a ReceiptFont into seven texts in one settings section and back. Loading is lenient: a
 * number that does not convert or lies out of range becomes 0, and a flag that does not convert
 * becomes false, so LoadFont still returns a font. LoadFont and SaveFont must keep the same value
 * names and text forms, or a saved font would not come back the same.
 */
#include "console/printing/ReceiptFontSettings.h"

#include "common/automation/Conversions.h"
#include "common/automation/Currency.h"
#include "common/settings/RegistryModule.h"

#include <limits>

namespace ov::console {

using namespace Qt::StringLiterals;
using RegistryModule::GetRegSetting;
using RegistryModule::SaveRegSetting;

namespace {

// A stored number rounded half to even into [low, high]; nullopt when it does not convert.
std::optional<int> storedNumber(const QString& section, const QString& name, int low, int high)
{
    // Unset values are asked for with "0" as the default, and blanks around the stored text are
    // trimmed before it is converted.
    const std::optional<double> number = toDouble(Variant(GetRegSetting(section, name, u"0"_s).trimmed()));
    if (!number)
        return std::nullopt;
    // Halves go to the even neighbour: "10.5" gives 10 and "11.5" gives 12.
    const double rounded = roundHalfEven(*number);
    // The range is checked before the casts, here and in LoadFont, so that a CharSet of "256"
    // becomes 0 by the fallback and not by wrapping.
    if (rounded < low || rounded > high)
        return std::nullopt;
    return static_cast<int>(rounded);
}

bool storedFlag(const QString& section, const QString& name)
{
    return toBoolean(Variant(GetRegSetting(section, name, u"False"_s))).value_or(false);
}

QString flagText(bool value)
{
    return value ? u"True"_s : u"False"_s;
}

} // namespace

ReceiptFont LoadFont(const QString& section)
{
    ReceiptFont font;
    font.Name = GetRegSetting(section, u"Name"_s, QString());
    font.Size = static_cast<std::int16_t>(storedNumber(section, u"Size"_s, std::numeric_limits<std::int16_t>::min(),
                                                       std::numeric_limits<std::int16_t>::max()).value_or(0));
    font.CharSet = static_cast<std::uint8_t>(storedNumber(section, u"CharSet"_s, 0, 255).value_or(0));
    font.Bold = storedFlag(section, u"Bold"_s);
    font.Italic = storedFlag(section, u"Italic"_s);
    font.StrikeOut = storedFlag(section, u"StrikeOut"_s);
    // The value name has a capital L, unlike the field; SaveFont writes the same spelling.
    font.Underline = storedFlag(section, u"UnderLine"_s);
    return font;
}

void SaveFont(const ReceiptFont& font, const QString& section)
{
    SaveRegSetting(section, u"Name"_s, font.Name);
    SaveRegSetting(section, u"Size"_s, QString::number(font.Size));
    SaveRegSetting(section, u"CharSet"_s, QString::number(font.CharSet));
    SaveRegSetting(section, u"Bold"_s, flagText(font.Bold));
    SaveRegSetting(section, u"Italic"_s, flagText(font.Italic));
    SaveRegSetting(section, u"StrikeOut"_s, flagText(font.StrikeOut));
    SaveRegSetting(section, u"UnderLine"_s, flagText(font.Underline));
}

} // namespace ov::console
