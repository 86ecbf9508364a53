// How a reply of the central server becomes text and a document: the encoding
// it declares, and the replies refused whole.
#include "server/sync/ReplyDocument.h"
#include "server/sync/ReplyEncoding.h"

#include <QStringEncoder>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

QByteArray encoded(const QString& text, const char* encoding, bool byteOrderMark = false)
{
    QStringEncoder encoder(encoding, byteOrderMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

const QString Name = u"Zoë Müller"_s;

struct EncodingCase {
    const char* name;
    QByteArray body;
    QByteArray contentType;
    std::optional<QString> text; // nullopt: refused
};

// The text a reply holds, whatever it was sent in.
QString element(const QString& prolog = {})
{
    return prolog + u"<N>"_s + Name + u"</N>"_s;
}

const QString Latin1Declaration = u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"_s;

std::vector<EncodingCase> encodingCases()
{
    return {
        {"PlainUtf8", element().toUtf8(), "text/xml", element()},
        {"DeclarationOverContentType", encoded(element(Latin1Declaration), "ISO-8859-1"), "text/xml; charset=utf-8",
         element(Latin1Declaration)},
        {"SingleQuotedDeclaration", encoded(element(u"<?xml version='1.0' encoding='windows-1252' ?>"_s), "windows-1252"),
         "", element(u"<?xml version='1.0' encoding='windows-1252' ?>"_s)},
        {"ContentTypeCharset", encoded(element(), "ISO-8859-1"), "text/xml; charset=ISO-8859-1", element()},
        {"QuotedContentTypeCharset", encoded(element(), "windows-1252"), "text/xml;charset=\"windows-1252\"",
         element()},
        {"ByteOrderMarkOverDeclaration", encoded(element(Latin1Declaration), "UTF-8", true), "text/xml; charset=ISO-8859-1",
         element(Latin1Declaration)},
        {"Utf16WithItsMark", encoded(element(), "UTF-16LE", true), "text/xml", element()},
        {"UnknownEncodingDeclared", encoded(element(u"<?xml version=\"1.0\" encoding=\"x-unknown-8bit\"?>"_s), "ISO-8859-1"),
         "text/xml", std::nullopt},
        {"UnknownCharset", element().toUtf8(), "text/xml; charset=klingon-1", std::nullopt},
        {"NotAnEncodingName", element(u"<?xml version=\"1.0\" encoding=\"UTF 8\n\"?>"_s).toUtf8(), "", std::nullopt},
        {"Latin1BytesTakenForUtf8", encoded(element(), "ISO-8859-1"), "text/xml", std::nullopt},
    };
}

class ReplyEncodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(ReplyEncodings, ReadTheTextByMarkThenDeclarationThenContentType)
{
    const EncodingCase& c = GetParam();
    const ReplyEncoding::Text text = ReplyEncoding::text(c.body, c.contentType);
    if (c.text) {
        ASSERT_TRUE(text) << text.error().toStdString();
        EXPECT_EQ(*text, *c.text);
    } else {
        EXPECT_FALSE(text) << text.value().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyEncodings, ::testing::ValuesIn(encodingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyEncoding, AnUnreadableEncodingIsNamedInTheReasonOnlyWhenItIsAName)
{
    const ReplyEncoding::Text unknown = ReplyEncoding::text("<a/>", "text/xml; charset=x-unknown-8bit");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), u"the reply's encoding \"x-unknown-8bit\" cannot be read"_s);
    const ReplyEncoding::Text odd = ReplyEncoding::text("<?xml version='1.0' encoding='a\x01b'?><a/>", "");
    ASSERT_FALSE(odd);
    EXPECT_FALSE(odd.error().contains(QChar(1)));
}

TEST(ReplyDocument, ADocumentTypeIsRefusedWholeAndTheDocumentLeftEmpty)
{
    pugi::xml_document document;
    const auto refused = ReplyDocument::load(
        uR"(<!DOCTYPE R [<!ENTITY i "injected">]><R><V>&i;</V></R>)"_s, document);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, u"the reply carries a document type declaration"_s);
    EXPECT_FALSE(document.first_child());

    // Also one that follows the root element.
    EXPECT_TRUE(ReplyDocument::load(u"<R/><!DOCTYPE R>"_s, document));
}

TEST(ReplyDocument, TextThatIsNotXmlGivesAnEmptyDocumentAndNoRefusal)
{
    pugi::xml_document document;
    EXPECT_FALSE(ReplyDocument::load(u"<html><p>oops</html"_s, document));
    EXPECT_FALSE(document.first_child());
}

TEST(ReplyDocument, TheTextIsTakenAsItIsWhateverItsDeclarationSays)
{
    pugi::xml_document document;
    EXPECT_FALSE(ReplyDocument::load(Latin1Declaration + u"<N>"_s + Name + u"</N>"_s, document));
    EXPECT_EQ(QString::fromUtf8(document.child("N").text().get()), Name);
}

} // namespace
} // namespace ov::test
