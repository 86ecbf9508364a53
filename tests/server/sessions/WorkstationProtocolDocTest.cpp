// The worked examples of docs/workstation-protocol.md, read from the file and
// run through the server's codec both ways, so the page a client's author
// follows cannot drift from what the server does.
#include "server/sessions/ClientMessageFields.h"
#include "server/sessions/WireMessage.h"
#include "server/sessions/sockcomm.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

struct WorkedExample {
    QString plain;
    // The key starts at -1, so an example without a key line fails the range check of the codec
    // test instead of running under a key the page never gave.
    int key = -1;
    QByteArray bytes;
};

// Each example is three indented lines: "plain: ", "key: " and "bytes: " in hexadecimal.
std::vector<WorkedExample> examplesOf(const QString& path)
{
    QFile file(path);
    // A page that cannot be opened gives an empty list, not an error. Both callers turn that into
    // a failure: one asserts that the list is not empty, the other that at least one message was
    // checked.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    std::vector<WorkedExample> found;
    WorkedExample current;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.startsWith(u"    "_s))
            continue;
        const QString text = line.mid(4);
        if (text.startsWith(u"plain: "_s)) {
            // A plain line starts a fresh example and a bytes line stores it, so the three lines
            // have to come in that order: a key written after its bytes would be lost at the next
            // reset.
            current = {};
            current.plain = text.mid(7);
        } else if (text.startsWith(u"key: "_s)) {
            current.key = text.mid(5).toInt();
        } else if (text.startsWith(u"bytes: "_s)) {
            // fromHex skips characters that are not hexadecimal digits, so the page may put spaces
            // between the bytes.
            current.bytes = QByteArray::fromHex(text.mid(7).toLatin1());
            found.push_back(current);
        }
    }
    return found;
}

TEST(WorkstationProtocolDoc, EveryWorkedExampleIsWhatTheCodecWritesAndReads)
{
    const std::vector<WorkedExample> examples = examplesOf(QStringLiteral(OV_DOCS "/workstation-protocol.md"));
    ASSERT_FALSE(examples.empty()) << "no worked example found in the page";
    const WireCodePage codePage;
    for (const WorkedExample& example : examples) {
        SCOPED_TRACE(example.plain.toStdString());
        // The range is asserted before the cast to uint8_t, which would fold a key of 257 into 1
        // and check something the page does not say.
        ASSERT_GE(example.key, 1);
        ASSERT_LE(example.key, int{sockcomm::LargestKey});
        EXPECT_EQ(sockcomm::scramble(codePage.fromText(example.plain), static_cast<std::uint8_t>(example.key)).toHex(' '),
                  example.bytes.toHex(' '));
        EXPECT_EQ(sockcomm::DecodeMessage(example.bytes, codePage), std::optional<QString>(example.plain));
        // EncodeMessage takes no key, so its bytes can be compared only with the examples that use
        // the server's own key.
        if (example.key == sockcomm::ServerKey)
            EXPECT_EQ(sockcomm::EncodeMessage(example.plain, codePage).toHex(' '), example.bytes.toHex(' '));
    }
}

// A client's example closes the last field the server reads of its code, so
// that the server answers it at once.
TEST(WorkstationProtocolDoc, EveryClientExampleIsWholeForTheServer)
{
    int checked = 0;
    for (const WorkedExample& example : examplesOf(QStringLiteral(OV_DOCS "/workstation-protocol.md"))) {
        SCOPED_TRACE(example.plain.toStdString());
        const WireMessage message(example.plain);
        const auto last = ClientMessageFields::lastFieldRead(message.fields[1].toInt());
        if (!last || example.key == sockcomm::ServerKey)
            continue;
        ++checked;
        EXPECT_TRUE(example.plain.endsWith(u'|'));
        // The empty piece after a closing bar counts as a field, as in "7|", which has two, so a
        // message that closes field n counts at least n + 1.
        EXPECT_GT(message.count, *last);
    }
    EXPECT_GT(checked, 0) << "the page shows no client message with fields the server reads";
}

QString pageText()
{
    QFile file(QStringLiteral(OV_DOCS "/workstation-protocol.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // simplified() turns line breaks and runs of spaces into single spaces, so a phrase still
    // matches when the page wraps it over two lines.
    return QString::fromUtf8(file.readAll()).simplified();
}

// The page's list of the last field the server reads of each code is the
// server's own table.
TEST(WorkstationProtocolDoc, TheFieldsThatMakeAMessageWholeAreTheServersOwn)
{
    const QString text = pageText();
    const qsizetype from = text.indexOf(u"whole for the server: it ends with"_s);
    ASSERT_GE(from, 0);
    const QString rule = text.mid(from, text.indexOf(u"- Any other"_s, from) - from);
    std::set<int> listed;
    // For a phrase such as "field 3 for codes 5, 7 and 9" the first capture is 3 and the second
    // "5, 7 and 9", which the split at non-digits below cuts into 5, 7 and 9.
    static const QRegularExpression entry(u"field (\\d+) for (?:codes )?(\\d+(?:(?:, | and )\\d+)*)"_s);
    for (auto match = entry.globalMatch(rule); match.hasNext();) {
        const auto found = match.next();
        const int field = found.captured(1).toInt();
        for (const QString& code : found.captured(2).split(QRegularExpression(u"\\D+"_s))) {
            SCOPED_TRACE("code " + code.toStdString());
            EXPECT_EQ(ClientMessageFields::lastFieldRead(code.toInt()), std::optional<int>(field));
            listed.insert(code.toInt());
        }
    }
    // The loop above finds codes the page lists wrongly; this one goes the other way and finds
    // codes of the server's table that the page leaves out, up to cmdNavigateComplete.
    for (int code = 0; code <= cmdNavigateComplete; ++code)
        if (ClientMessageFields::lastFieldRead(code))
            EXPECT_EQ(listed.count(code), 1u) << "code " << code << " is missing";
    using Windows = ClientMessageFields::OpenWindows;
    // Code 37 has a last field that grows with the number of windows, so the page gives it as a
    // formula, and its four numbers are compared one by one.
    const auto windows = QRegularExpression(u"for 37 field (\\d+) \\+ (\\d+) × n .*at most field (\\d+) \\(the server reads (\\d+) windows\\)"_s).match(rule);
    ASSERT_TRUE(windows.hasMatch());
    EXPECT_EQ(windows.captured(1).toInt(), Windows::Count);
    EXPECT_EQ(windows.captured(2).toInt(), Windows::PerWindow);
    EXPECT_EQ(windows.captured(3).toInt(), Windows::lastRead(Windows::MostRead));
    EXPECT_EQ(windows.captured(4).toInt(), Windows::MostRead);
}

} // namespace
} // namespace ov
