// docs/console-pages.md lists the members a page may call on `Orvane` and on
// the hub. Its tables are read from the file and held against the member
// tables the server publishes, so a member added, renamed or dropped on
// either side fails here until the page says so.
#include "server/host/connection/OVConnection.h"
#include "server/hub/OVWorkstations.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// The names in the first column of every table row between the heading and
// the next heading of its level or above ("`A`, `B`" names two).
QSet<QString> documentedMembers(const QString& heading)
{
    QFile file(QStringLiteral(OV_DOCS "/console-pages.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    static const QRegularExpression firstCell(u"^\\|([^|]*)\\|"_s);
    static const QRegularExpression name(u"`([A-Za-z_]\\w*)`"_s);
    QSet<QString> names;
    bool inside = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(u"## "_s) || line.startsWith(u"### "_s)) {
            inside = line == heading;
            continue;
        }
        const QRegularExpressionMatch cell = firstCell.match(line);
        if (!inside || !cell.hasMatch())
            continue;
        for (const QRegularExpressionMatch& m : name.globalMatch(cell.captured(1)))
            names.insert(m.captured(1).toLower());
    }
    return names;
}

QSet<QString> published(const QStringList& names)
{
    QSet<QString> lowered;
    for (const QString& n : names)
        lowered.insert(n.toLower());
    return lowered;
}

std::string sorted(const QSet<QString>& names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list.join(u", "_s).toStdString();
}

struct DocumentedObject {
    const char* heading;
    QStringList (*names)();
};

class PageMembersDoc : public testing::TestWithParam<DocumentedObject> {};

TEST_P(PageMembersDoc, ListsExactlyTheMembersTheServerPublishes)
{
    const QSet<QString> documented = documentedMembers(QString::fromUtf8(GetParam().heading));
    const QSet<QString> served = published(GetParam().names());
    ASSERT_FALSE(served.isEmpty());
    EXPECT_EQ(sorted(served - documented), "") << "published but not in the page";
    EXPECT_EQ(sorted(documented - served), "") << "in the page but not published";
}

INSTANTIATE_TEST_SUITE_P(
    Objects, PageMembersDoc,
    testing::Values(DocumentedObject{"### `Orvane`", [] { return OVConnection::members().names(); }},
                    DocumentedObject{"### The hub", [] { return OVWorkstations::members().names(); }}),
    [](const testing::TestParamInfo<DocumentedObject>& info) {
        return std::string(info.index == 0 ? "Orvane" : "Hub");
    });

} // namespace
} // namespace ov
