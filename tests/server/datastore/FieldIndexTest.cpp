#include "server/datastore/FieldIndex.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// What a look-up has always answered: the first column whose lower-case name is the name's.
int firstOfLowerCase(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].toLower() == name.toLower())
            return i;
    return -1;
}

// Column lists of few columns (searched one by one) and of many (hashed),
// with names that differ only in case, in letters whose cases are not one to
// one, and an empty name; each asked every name, in other cases, and names
// it lacks.
TEST(FieldIndexTest, FindsWhatTheFirstColumnOfTheLowerCaseNameIs)
{
    const QList<QStringList> tables{
        {},
        {u"one"_s},
        {u"bID"_s, u"ID"_s, u"id"_s, u"Station"_s},
        {u"Straße"_s, u"STRASSE"_s, u"İd"_s, u"i̇d"_s, u"Σ"_s, u"ς"_s, u"σ"_s, u""_s},
        {u"bID"_s, u"bCustomer"_s, u"bWsName"_s, u"bTime"_s, u"bAmount"_s, u"bPayment"_s, u"bOpen"_s, u"bIsBill"_s},
        {u"bID"_s, u"bCustomer"_s, u"bWsName"_s, u"bTime"_s, u"bAmount"_s, u"bPayment"_s, u"bOpen"_s, u"bIsBill"_s,
         u"BID"_s, u"bShift"_s, u"Σ"_s, u"ς"_s, u""_s, u"bshift"_s},
    };
    const QStringList strangers{u"nope"_s, u"bi d"_s, u"SS"_s, u"straße "_s, u"I"_s, u"1"_s};
    ASSERT_TRUE(std::any_of(tables.begin(), tables.end(), [](const QStringList& n) { return n.size() > FieldIndex::MostSearched; }))
        << "some list is hashed";
    for (const QStringList& names : tables) {
        QStringList asked = names + strangers;
        for (const QString& name : names)
            asked << name.toUpper() << name.toLower() << name.left(1).toUpper() + name.mid(1);
        FieldIndex index;
        int namesAsked = 0;
        for (const QString& name : asked)
            EXPECT_EQ(index.find(name, [&] { ++namesAsked; return names; }), firstOfLowerCase(names, name))
                << names.join(u',').toStdString() << " asked " << name.toStdString();
        EXPECT_EQ(namesAsked, 1) << "the names are taken once";
    }
}

// A recordset closed and opened again on other columns finds those.
TEST(FieldIndexTest, AfterAClearItFindsTheNewColumns)
{
    const QStringList before{u"a"_s, u"B"_s}, after{u"b"_s, u"A"_s, u"c"_s};
    FieldIndex index;
    EXPECT_EQ(index.find(u"b"_s, [&] { return before; }), 1);
    index.clear();
    for (const QString& name : {u"a"_s, u"B"_s, u"C"_s, u"d"_s})
        EXPECT_EQ(index.find(name, [&] { return after; }), firstOfLowerCase(after, name)) << name.toStdString();
}

} // namespace
} // namespace ov
