/*
 * Checks how a page snapshot is built from JSON: order and values are kept, malformed parts are
 * dropped, and the chain is cut at a fixed length.
 */
#include "console/pages/PageSnapshot.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using ov::console::PageSnapshot;

namespace {

PageSnapshot parse(const char* json)
{
    return PageSnapshot::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

TEST(PageSnapshot, ReadsChainAndControlsInOrder)
{
    const PageSnapshot snapshot = parse(R"({"chain":[{"id":"cmdCancel","attributes":[]},
        {"id":"ovInstance","attributes":[["billid","12"],["CustomerId","c1"]]}],
        "controls":[{"id":"txtCredit","name":"credit","value":"2.50","checked":false},
                    {"id":"chk","name":"","value":"on","checked":true}]})");
    ASSERT_EQ(snapshot.chain.size(), 2);
    EXPECT_EQ(snapshot.chain[0].id, "cmdCancel");
    ASSERT_EQ(snapshot.chain[1].attributes.size(), 2);
    EXPECT_EQ(snapshot.chain[1].attributes[0].first, "billid");
    EXPECT_EQ(snapshot.chain[1].attributes[0].second, "12");
    ASSERT_EQ(snapshot.controls.size(), 2);
    EXPECT_EQ(snapshot.controls[0].value, "2.50");
    EXPECT_TRUE(snapshot.controls[1].checked);
}

// Of the three attributes per element only ["ok","v"] survives: ["a"] has no value and [1,2] is
// not text.
TEST(PageSnapshot, MalformedPartsAreLeftOutAndTheChainIsBounded)
{
    QString chain;
    for (int i = 0; i < 150; ++i)
        chain += QStringLiteral("{\"id\":\"e%1\",\"attributes\":[[\"a\"],[1,2],[\"ok\",\"v\"]]},").arg(i);
    // Drops the last comma, since ",5" follows; a doubled comma would make the whole text invalid
    // JSON.
    chain.chop(1);
    const PageSnapshot snapshot =
        PageSnapshot::fromJson(QJsonDocument::fromJson(("{\"chain\":[" + chain + ",5],\"controls\":[3]}").toUtf8()).object());
    // Of 150 elements e0 to e101 remain, as many as the readers search for a marker.
    ASSERT_EQ(snapshot.chain.size(), 102);
    EXPECT_EQ(snapshot.chain.back().id, "e101");
    ASSERT_EQ(snapshot.chain[0].attributes.size(), 1);
    EXPECT_EQ(snapshot.chain[0].attributes[0].first, "ok");
    EXPECT_TRUE(snapshot.controls.isEmpty());
    // Unparsable text gives a null document, whose object is empty, and so an empty snapshot.
    EXPECT_TRUE(parse("not json").chain.isEmpty());
}
