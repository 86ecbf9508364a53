#include "tests/support/WellFormedXml.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <pugixml.hpp>

namespace ov::test {

namespace {

bool xmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// The position of the first character XML cannot carry; -1 when there is none.
qsizetype firstForeignCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || !xmlCharacter(c.unicode()))
            return i;
    }
    return -1;
}

} // namespace

::testing::AssertionResult wellFormedXml(const QString& document)
{
    if (const qsizetype at = firstForeignCharacter(document); at >= 0)
        return ::testing::AssertionFailure() << "character U+" << QString::number(document[at].unicode(), 16).toStdString()
                                             << " at " << at << " in " << document.toStdString();
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return ::testing::AssertionFailure() << reader.errorString().toStdString() << " at " << reader.characterOffset()
                                             << " in " << document.toStdString();
    const QByteArray bytes = document.toUtf8();
    pugi::xml_document parsed;
    const pugi::xml_parse_result result =
        parsed.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!result || !parsed.first_child())
        return ::testing::AssertionFailure() << "pugixml: " << result.description() << " in " << document.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult wellFormedXml(const QByteArray& utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(utf8);
    if (decoder.hasError())
        return ::testing::AssertionFailure() << "not UTF-8: " << utf8.toHex(' ').toStdString();
    return wellFormedXml(text);
}

} // namespace ov::test
