// docs/console-pages.md lists the members a page may call on `Orvane`, on the
// hub, on a workstation, on a bill and on the data objects (connection, command,
// its parameters and one parameter, recordset, fields, field). Its tables are read from the file and held against
// the member tables the server publishes: a member added, renamed or dropped on
// either side fails here until the page says so, and so does a row whose
// arguments, optional arguments or result differ from what the member declares.
#include "server/datastore/Command.h"
#include "server/datastore/CommandParameter.h"
#include "server/datastore/CommandParameters.h"
#include "server/datastore/Connection.h"
#include "server/datastore/Field.h"
#include "server/datastore/Recordset.h"
#include "server/host/connection/OVConnection.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/OVBill.h"
#include "server/sessions/OVWorkstation.h"
#include "tests/support/PageMemberRows.h"

#include <QSet>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

struct DocumentedObject {
    const char* heading;
    const char* label;
    QStringList (*names)();
    std::optional<MemberForm> (*form)(const QString&, CallKind);

    friend void PrintTo(const DocumentedObject& object, std::ostream* out) { *out << object.label; }
};

template <class T>
DocumentedObject documented(const char* heading, const char* label)
{
    return DocumentedObject{heading, label, [] { return T::members().names(); },
                            [](const QString& name, CallKind kind) { return T::members().form(name, kind); }};
}

std::vector<test::PageMemberRow> rowsOf(const DocumentedObject& object)
{
    return test::pageMemberRows(QStringLiteral(OV_DOCS "/console-pages.md"), QString::fromUtf8(object.heading));
}

QSet<QString> lowered(const QStringList& names)
{
    QSet<QString> result;
    for (const QString& n : names)
        result.insert(n.toLower());
    return result;
}

std::string sorted(const QSet<QString>& names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list.join(u", "_s).toStdString();
}

QString described(const MemberForm& form)
{
    return u"%1 arguments, %2 optional, %3"_s.arg(form.arguments)
        .arg(form.optional)
        .arg(form.givesValue ? u"a value"_s : u"nothing"_s);
}

// What is wrong with one row's description of one member, or nothing.
QString mismatch(const DocumentedObject& object, const test::PageMemberRow& row, const QString& name)
{
    if (row.property) {
        const auto read = object.form(name, CallKind::PropertyGet);
        if (!read)
            return name + u": documented as a property, but it is not read as one"_s;
        // Optional arguments are the page's to give (rs.Fields("bID")).
        if (read->required() != 0)
            return name + u": documented as a property, but it takes arguments"_s;
        const bool written = object.form(name, CallKind::PropertyLet) || object.form(name, CallKind::PropertySet);
        if (written != row.writable)
            return name + (written ? u": it may be written, the page says read only"_s : u": it is read only"_s);
        return {};
    }
    // A page reads a property that needs no arguments as a value: obj.Name()
    // would call what the value is, not the member.
    const auto read = object.form(name, CallKind::PropertyGet);
    if (read && read->required() == 0)
        return name + u": it is read as a value, the page should say \"property\""_s;
    const auto form = object.form(name, CallKind::MethodOrGet);
    if (!form)
        return name + u": its member does not declare what it takes"_s;
    const MemberForm page{int(row.arguments.size()), row.optionalCount(), row.givesValue()};
    if (page == *form)
        return {};
    return name + u": the page says "_s + described(page) + u", the member "_s + described(*form);
}

class PageMembersDoc : public testing::TestWithParam<DocumentedObject> {};

TEST_P(PageMembersDoc, ListsExactlyTheMembersTheServerPublishes)
{
    QSet<QString> documented;
    for (const test::PageMemberRow& row : rowsOf(GetParam()))
        documented.unite(lowered(row.names));
    const QSet<QString> served = lowered(GetParam().names());
    ASSERT_FALSE(served.isEmpty());
    EXPECT_EQ(sorted(served - documented), "") << "published but not in the page";
    EXPECT_EQ(sorted(documented - served), "") << "in the page but not published";
}

TEST_P(PageMembersDoc, EachRowTakesAndGivesWhatItsMemberDoes)
{
    const std::vector<test::PageMemberRow> rows = rowsOf(GetParam());
    ASSERT_FALSE(rows.empty());
    QStringList wrong;
    for (const test::PageMemberRow& row : rows)
        for (const QString& name : row.names)
            if (const QString problem = mismatch(GetParam(), row, name); !problem.isEmpty())
                wrong << problem;
    EXPECT_EQ(wrong.join(u"\n"_s).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Objects, PageMembersDoc,
                         testing::Values(documented<OVConnection>("### `Orvane`", "Orvane"),
                                         documented<OVWorkstations>("### The hub", "Hub"),
                                         documented<OVWorkstation>("### A workstation", "Workstation"),
                                         documented<OVBill>("### A bill", "Bill"),
                                         documented<Connection>("### A connection", "Connection"),
                                         documented<Command>("### A command", "Command"),
                                         documented<CommandParameters>("### A command's parameters", "Parameters"),
                                         documented<CommandParameter>("### A parameter", "Parameter"),
                                         documented<Recordset>("### A recordset", "Recordset"),
                                         documented<Fields>("### A recordset's fields", "Fields"),
                                         documented<Field>("### A field", "Field")),
                         [](const testing::TestParamInfo<DocumentedObject>& info) {
                             return std::string(info.param.label);
                         });

} // namespace
} // namespace ov
