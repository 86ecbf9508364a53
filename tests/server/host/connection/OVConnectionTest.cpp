/*
 * Calls OVConnection by member name through invoke(), against a fake backend whose fields each
 * test fills. The connection reads orders, windows, the hub and the counters from that backend.
 * Members that list something put a table into the caller's first argument, so arguments are named
 * variables that the test inspects after the call. The tables run field first, then row, and data
 * starts at row 1; an upper row bound of 0 therefore means an empty list.
 */
#include "server/host/connection/ConnectionBackend.h"
#include "server/host/connection/OVConnection.h"
#include "server/sync/SynchCounters.h"
#include "common/automation/Conversions.h"
#include "tests/support/MemoryCounterStore.h"

#include <gtest/gtest.h>

#include <map>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using test::MemoryCounterStore;

// Has no behaviour of its own; the tests only compare its address to see whether the hub was
// handed out.
class Marker : public Dispatch {
public:
    QString typeName() const override { return u"Marker"_s; }
    DispatchResult invoke(const QString&, CallKind, Arguments&) override { return {}; }
    QStringList memberNames() const override { return {}; }
};

class FakeBackend : public ConnectionBackend {
public:
    bool loading() const override { return loadingFlag; }
    // Exact and case-sensitive, so "S3CRET" is refused.
    bool accessCodeMatches(const QString& code) const override { return code == u"s3cret"_s; }
    DispatchPtr hub() override { return hubObject; }
    DispatchPtr database() override { return nullptr; }
    DispatchPtr openConnection(const QString&) override { return nullptr; }
    std::vector<PendingOrder> pendingOrders() const override { return orders; }
    // No value means an unknown workstation, which differs from a known one with an empty list.
    std::optional<std::vector<OpenWindow>> openWindows(const QString& wsName) const override
    {
        // The name is upper-cased before the lookup, so tests must store their keys in upper case:
        // "pc01" finds "PC01", but a key "pc01" would not be found.
        const auto found = windows.find(wsName.toUpper());
        if (found == windows.end())
            return std::nullopt;
        return found->second;
    }
    SynchCounters& counters() override { return synch; }

    bool loadingFlag = false;
    DispatchPtr hubObject = std::make_shared<Marker>();
    std::vector<PendingOrder> orders;
    std::map<QString, std::vector<OpenWindow>> windows;
    MemoryCounterStore counterStore;
    // Must stay below counterStore: members are initialised in the order of declaration, and this
    // one is built from the store.
    SynchCounters synch{counterStore, nullptr};
};

// Quantity, type and rate are fixed, so the table test can expect the same values in every row.
PendingOrder order(std::int32_t bill, const QString& service, std::int16_t showInList)
{
    PendingOrder o;
    o.sBillID = bill;
    o.sWsName = u"PC01"_s;
    o.ServiceId = service;
    o.sQuantity = 2.5;
    o.sType = 2;
    o.sRate = Currency::fromRaw(12345);
    o.ShowInList = showInList;
    return o;
}

// args is passed by reference because members write their results into it.
DispatchResult callMember(OVConnection& c, const QString& member, Arguments& args)
{
    return c.invoke(member, CallKind::MethodOrGet, args);
}

TEST(OVConnection, TheHubIsHandedOutOnlyForTheRightCodeAfterLoading)
{
    struct Case {
        bool loading;
        Variant code;
        bool hub;
    };
    // Only the first case yields the hub; the second has the right code but comes while loading is
    // still going on.
    const Case cases[] = {
        {false, u"s3cret"_s, true},  {true, u"s3cret"_s, false}, {false, u"S3CRET"_s, false},
        {false, u""_s, false},       {false, Variant::missing(), false},
    };
    for (const Case& c : cases) {
        FakeBackend backend;
        backend.loadingFlag = c.loading;
        OVConnection connection(backend);
        Arguments args{c.code};
        const DispatchResult result = callMember(connection, u"workstations"_s, args);
        ASSERT_TRUE(result.ok());
        // A refusal is not an error: the call succeeds and gives an object value that holds null.
        ASSERT_TRUE(result.value().isObject());
        EXPECT_EQ(result.value().asObject() == backend.hubObject, c.hub) << textOf(c.code).toStdString();
        EXPECT_EQ(result.value().asObject() == nullptr, !c.hub);
    }
}

TEST(OVConnection, OrdersNumberCountsEveryPendingOrderOfTheBillOrOfAll)
{
    FakeBackend backend;
    // ShowInList is mixed on purpose: counting takes hidden orders too, so all three are expected.
    backend.orders = {order(5, u"A"_s, -1), order(5, u"B"_s, 0), order(9, u"C"_s, 0)};
    OVConnection connection(backend);
    struct Case {
        Arguments args;
        std::int16_t count;
    };
    // No argument and bill 0 both mean every bill, giving 3. Bill 5 has two orders, bill 9 one,
    // and bill 4 none, which gives 0.
    const Case cases[] = {{{}, 3}, {{Variant(std::int32_t(0))}, 3}, {{Variant(std::int32_t(5))}, 2},
                          {{Variant(std::int32_t(9))}, 1}, {{Variant(std::int32_t(4))}, 0}};
    // Copied because invoke() takes its arguments by non-const reference and the cases are const.
    for (Case c : cases) {
        const DispatchResult result = callMember(connection, u"OrdersNumber"_s, c.args);
        ASSERT_EQ(result.value().type(), Variant::Type::Integer);
        EXPECT_EQ(result.value().asInteger(), c.count);
    }
}

TEST(OVConnection, RetrieveOrderedServicesListsOnlyOrdersShownInTheList)
{
    FakeBackend backend;
    // Any value but 0 shows an order: -1 and 1 are listed, 0 is left out.
    backend.orders = {order(5, u"A"_s, 0), order(5, u"B"_s, -1), order(9, u"C"_s, 1)};
    OVConnection connection(backend);

    Arguments all{Variant(u"old"_s)};
    // The answer is 1 although two orders are listed: it tells that there are rows, not how many.
    // The old text in the argument is replaced by the table.
    EXPECT_EQ(callMember(connection, u"RetrieveOrderedServices"_s, all).value(), Variant(std::int16_t(1)));
    const VariantArray& rows = all[0].asArray();
    // Bounds are inclusive, so two orders need rows 0 to 2, with row 0 unused.
    EXPECT_EQ(rows.bounds(), (std::vector<VariantArray::Bounds>{{0, 12}, {0, 2}}));
    // Field 4 is the service. The hidden order A leaves no gap: B takes row 1 and C row 2.
    EXPECT_EQ(*rows.at({4, 1}), Variant(u"B"_s));
    EXPECT_EQ(*rows.at({4, 2}), Variant(u"C"_s));
    EXPECT_EQ(*rows.at({1, 1}), Variant(std::int32_t(5)));
    EXPECT_EQ(*rows.at({6, 1}), Variant(2.5));
    EXPECT_EQ(*rows.at({7, 1}), Variant(std::int16_t(2)));
    EXPECT_EQ(*rows.at({9, 1}), Variant(Currency::fromRaw(12345)));
    // Row 0 and field 0 are there but stay Empty.
    EXPECT_TRUE(rows.at({0, 0})->isEmpty());
    EXPECT_TRUE(rows.at({0, 1})->isEmpty());

    Arguments none{Variant(), Variant(std::int32_t(5))};
    // The connection sees this change because it asks the backend at each call. Bill 5 now has
    // only a hidden order, so the answer is 0 and the table has just the unused row 0.
    backend.orders = {order(5, u"A"_s, 0)};
    EXPECT_EQ(callMember(connection, u"RetrieveOrderedServices"_s, none).value(), Variant(std::int16_t(0)));
    EXPECT_EQ(none[0].asArray().bounds(), (std::vector<VariantArray::Bounds>{{0, 12}, {0, 0}}));
}

TEST(OVConnection, OpenApplicationsOfAKnownAndAnUnknownWorkstation)
{
    FakeBackend backend;
    backend.windows[u"PC01"_s] = {{101, u"Browser"_s, u"News"_s}, {202, u"Editor"_s, u"notes.txt"_s}};
    OVConnection connection(backend);

    Arguments known{Variant(), Variant(u"pc01"_s)};
    // Gives Empty even on success, unlike RetrieveOrderedServices; the caller learns the number of
    // rows from the bounds.
    EXPECT_TRUE(callMember(connection, u"RetrieveOpenApps"_s, known).value().isEmpty());
    const VariantArray& rows = known[0].asArray();
    EXPECT_EQ(rows.bounds(), (std::vector<VariantArray::Bounds>{{0, 3}, {0, 2}}));
    // Row 2 is the second window, and fields 1 to 3 follow the order of the values given to the
    // backend.
    EXPECT_EQ(*rows.at({1, 2}), Variant(std::int32_t(202)));
    EXPECT_EQ(*rows.at({2, 1}), Variant(u"Browser"_s));
    EXPECT_EQ(*rows.at({3, 2}), Variant(u"notes.txt"_s));
    Arguments knownCount{Variant(u"PC01"_s)};
    EXPECT_EQ(callMember(connection, u"OpenAppsNumber"_s, knownCount).value(), Variant(std::int32_t(2)));

    Arguments unknown{Variant(), Variant(u"PC99"_s)};
    callMember(connection, u"RetrieveOpenApps"_s, unknown);
    // An unknown workstation still gets a table, with row 0 only.
    EXPECT_EQ(unknown[0].asArray().bounds(), (std::vector<VariantArray::Bounds>{{0, 3}, {0, 0}}));
    Arguments unknownCount{Variant(u"PC99"_s)};
    // The count tells the two apart: an unknown workstation gives Empty, not 0.
    EXPECT_TRUE(callMember(connection, u"OpenAppsNumber"_s, unknownCount).value().isEmpty());
}

TEST(OVConnection, TwoCustomerUpdatesRaiseTheCustomersCounterByTwo)
{
    FakeBackend backend;
    // The store holds 41 and the first read gives 42, so loading raises the counter by one. Two
    // updates then make 44. Reading does not raise it, or the second read would give 45.
    backend.counterStore.rows[u"CASID"_s] = 41;
    backend.synch.LoadLocalSynchID();
    OVConnection connection(backend);
    Arguments none;
    EXPECT_EQ(callMember(connection, u"GetCASID"_s, none).value(), Variant(std::int32_t(42)));
    callMember(connection, u"CustomerUpdate"_s, none);
    callMember(connection, u"CustomerUpdate"_s, none);
    EXPECT_EQ(callMember(connection, u"GetCASID"_s, none).value(), Variant(std::int32_t(44)));
    // The raised value is written through to the store as well, not just kept in memory.
    EXPECT_EQ(backend.counterStore.rows[u"CASID"_s], 44);
}

TEST(OVConnection, MembersWithNothingToDoAnswerEmpty)
{
    FakeBackend backend;
    OVConnection connection(backend);
    for (const QString& member : {u"WebEncoding"_s, u"WebEncodings"_s, u"CentralServer"_s}) {
        Arguments none;
        const DispatchResult result = callMember(connection, member, none);
        ASSERT_TRUE(result.ok()) << member.toStdString();
        // These answer with an object value holding null, which is not the same as the Empty
        // expected from the next group.
        EXPECT_TRUE(result.value().isObject() && !result.value().asObject()) << member.toStdString();
    }
    for (const QString& member : {u"RestorePages"_s, u"ImportPages"_s, u"CompactRepairDatabase"_s,
                                 u"BackupDatabase"_s, u"RestoreDatabase"_s, u"CheckFile"_s, u"RestorePage"_s}) {
        // Arguments are passed to show that they cause no error; the answer stays Empty.
        Arguments args{Variant(u"x"_s), Variant(u"y"_s)};
        const DispatchResult result = callMember(connection, member, args);
        ASSERT_TRUE(result.ok()) << member.toStdString();
        EXPECT_TRUE(result.value().isEmpty()) << member.toStdString();
    }
    for (const QString& member : {u"GetMessage"_s, u"GetOVMessage"_s}) {
        Arguments args{Variant(std::int32_t(1042))};
        // An empty text, not an Empty value: the comparison is with a Variant made from a QString.
        EXPECT_EQ(callMember(connection, member, args).value(), Variant(QString()));
    }
}

} // namespace
} // namespace ov
