// The worked examples of docs/workstation-protocol.md, read from the file and
// run through the server's codec both ways, so the page a client's author
// follows cannot drift from what the server does.
#include "server/sessions/sockcomm.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <vector>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

struct WorkedExample {
    QString plain;
    int key = -1;
    QByteArray bytes;
};

// Each example is three indented lines: "plain: ", "key: " and "bytes: " in hexadecimal.
std::vector<WorkedExample> examplesOf(const QString& path)
{
    QFile file(path);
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
            current = {};
            current.plain = text.mid(7);
        } else if (text.startsWith(u"key: "_s)) {
            current.key = text.mid(5).toInt();
        } else if (text.startsWith(u"bytes: "_s)) {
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
        ASSERT_GE(example.key, 1);
        ASSERT_LE(example.key, int{sockcomm::LargestKey});
        EXPECT_EQ(sockcomm::scramble(codePage.fromText(example.plain), static_cast<std::uint8_t>(example.key)).toHex(' '),
                  example.bytes.toHex(' '));
        EXPECT_EQ(sockcomm::DecodeMessage(example.bytes, codePage), std::optional<QString>(example.plain));
        if (example.key == sockcomm::ServerKey)
            EXPECT_EQ(sockcomm::EncodeMessage(example.plain, codePage).toHex(' '), example.bytes.toHex(' '));
    }
}

} // namespace
} // namespace ov
