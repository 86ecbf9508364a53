#include "common/xml/XmlWriter.h"

#include "tests/support/HostileTexts.h"
#include "tests/support/WellFormedXml.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace ov {
namespace {

TEST(XmlWriter, WritesCompactDocuments)
{
    XmlWriter w;
    w.start(QStringLiteral("WorkstationsStatus"));
    w.start(QStringLiteral("Workstation"));
    w.element(QStringLiteral("Name"), QStringLiteral("PC & <1>"));
    w.element(QStringLiteral("State"), QStringLiteral("0"));
    w.end();
    w.start(QStringLiteral("Empty"));
    w.end();
    EXPECT_EQ(w.text(), QStringLiteral("<WorkstationsStatus><Workstation><Name>PC &amp; &lt;1&gt;</Name>"
                                       "<State>0</State></Workstation><Empty></Empty></WorkstationsStatus>"));
}

TEST(XmlWriter, AttributesAreEscapedAndOnlyWrittenOnAnOpenStartTag)
{
    XmlWriter w;
    w.start(QStringLiteral("Field"));
    w.attribute(QStringLiteral("ID"), QStringLiteral("a\"b'c"));
    w.characters(QStringLiteral("x"));
    w.attribute(QStringLiteral("late"), QStringLiteral("ignored"));
    EXPECT_EQ(w.text(), QStringLiteral("<Field ID=\"a&quot;b&apos;c\">x</Field>"));
}

// The value as a reader gets it back: without the characters XML cannot carry.
QString carried(const QString& value)
{
    QString kept;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            kept += value.sliced(i, 2);
            ++i;
        } else if ((c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') && !QChar::isSurrogate(c) && c != 0xFFFE
                   && c != 0xFFFF) {
            kept += QChar(c);
        }
    }
    return kept;
}

TEST(XmlWriter, EveryValueMakesAWellFormedDocumentThatGivesItsCharactersBack)
{
    for (const QString& value : ov::test::hostileTexts()) {
        XmlWriter w;
        w.start(QStringLiteral("Doc"));
        w.attribute(QStringLiteral("a"), value);
        w.element(QStringLiteral("E"), value);
        w.start(QStringLiteral("C"));
        w.characters(value);
        const QString document = w.text();
        const std::string shown = value.toUtf8().toHex(' ').toStdString();
        ASSERT_TRUE(ov::test::wellFormedXml(document)) << shown;
        ASSERT_TRUE(ov::test::wellFormedXml(QStringLiteral("<E>") + XmlWriter::escape(value) + QStringLiteral("</E>")))
            << shown;

        // Read back without line-end or whitespace normalisation: the characters as written.
        const QByteArray bytes = document.toUtf8();
        pugi::xml_document parsed;
        constexpr unsigned Exact = pugi::parse_default & ~pugi::parse_eol & ~pugi::parse_wconv_attribute;
        ASSERT_TRUE(parsed.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), Exact, pugi::encoding_utf8));
        const pugi::xml_node doc = parsed.child("Doc");
        EXPECT_EQ(QString::fromUtf8(doc.child("E").text().get()), carried(value)) << shown;
        EXPECT_EQ(QString::fromUtf8(doc.child("C").text().get()), carried(value)) << shown;
        EXPECT_EQ(QString::fromUtf8(doc.attribute("a").value()), carried(value)) << shown;
    }
}

} // namespace
} // namespace ov
