/*
 * Checks the page readers from two sides: the tables that say how page data reaches their
 * properties, and the interface through which callers use them by name. The table check is a
 * template run once for each reader type, while the interface check walks pageReaderClasses() and
 * creates readers from it. The last two tests work on ovWebBrowser alone, for conversion on
 * assignment and for what a failed search leaves behind. All of it runs on snapshots built in
 * memory, without a browser.
 */
#include "console/pages/PageElement.h"
#include "console/pagereaders/PageReaderClasses.h"
#include "console/pagereaders/ovBill.h"
#include "console/pagereaders/ovCustomer.h"
#include "console/pagereaders/ovMessage.h"
#include "console/pagereaders/ovOpenApps.h"
#include "console/pagereaders/ovPrepaidCard.h"
#include "console/pagereaders/ovRedemptionItem.h"
#include "console/pagereaders/ovServices.h"
#include "console/pagereaders/ovWebBrowser.h"

#include "tests/support/PageSnapshotBuilders.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

namespace ov::test {
namespace {

using namespace console;

// Rows write their properties by name, so a misspelt name would fail silently.
template <class Reader>
void expectRowsNameMembers()
{
    // This comparison is case-sensitive, so a row must match the member's spelling exactly,
    // although get and let accept any case.
    const QStringList members = Reader::members().names();
    for (const MarkerKind& kind : Reader::layout().markers) {
        for (const DataRow& row : kind.rows) {
            EXPECT_TRUE(members.contains(row.property)) << Reader::members().typeName() << '.' << row.property;
            // Such a row takes its value from the reader itself, so its source name must be a
            // member too; for other sources the name is not checked here.
            if (row.source == DataSource::OwnProperty) {
                EXPECT_TRUE(members.contains(row.name)) << Reader::members().typeName() << '.' << row.name;
            }
            if (row.appendsSelectedId) {
                EXPECT_TRUE(members.contains(QStringLiteral("sID"))) << Reader::members().typeName();
            }
        }
    }
}

TEST(PageReaderMembers, EveryDataRowNamesAPropertyOfItsReader)
{
    // The readers are template arguments, so one newly added to pageReaderClasses() is not covered
    // until it gets its own line here.
    expectRowsNameMembers<ovWebBrowser>();
    expectRowsNameMembers<ovBill>();
    expectRowsNameMembers<ovCustomer>();
    expectRowsNameMembers<ovPrepaidCard>();
    expectRowsNameMembers<ovMessage>();
    expectRowsNameMembers<ovServices>();
    expectRowsNameMembers<ovOpenApps>();
    expectRowsNameMembers<ovRedemptionItem>();
}

TEST(PageReaderMembers, InterfaceOrderOfEveryReader)
{
    // The dataProperties count leaves out the three results and FindSelected. With resultsLast the
    // results follow the data, otherwise they come first: ovWebBrowser has 15 + 3 + 1 = 19 names
    // with its results from index 15, ovBill 18 + 3 + 1 = 22 with its results from index 0.
    struct Case { const char* name; qsizetype dataProperties; bool resultsLast; };
    const Case cases[] = {
        {"ovWebBrowser", 15, true}, {"ovBill", 18, false}, {"ovCustomer", 7, false}, {"ovPrepaidCard", 13, false},
        {"ovMessage", 1, false}, {"ovServices", 23, false}, {"ovOpenApps", 3, false}, {"ovRedemptionItem", 13, false},
    };
    const QStringList results{"ValidObject", "ValidCommand", "SelectedCommand"};
    // Must stop the test on a mismatch, since the loop indexes cases by position in
    // pageReaderClasses(); both lists keep the same order.
    ASSERT_EQ(pageReaderClasses().size(), std::size(cases));
    for (qsizetype i = 0; i < pageReaderClasses().size(); ++i) {
        const Case& c = cases[i];
        const DispatchPtr reader = pageReaderClasses()[i].create();
        EXPECT_EQ(reader->typeName(), c.name);
        const QStringList names = reader->memberNames();
        ASSERT_EQ(names.size(), c.dataProperties + results.size() + 1) << c.name;
        EXPECT_EQ(names.mid(c.resultsLast ? c.dataProperties : 0, results.size()), results) << c.name;
        EXPECT_EQ(names.last(), "FindSelected") << c.name;
        // The upper-case name shows that creation by name ignores case, while typeName() keeps its
        // own spelling.
        const DispatchPtr byName = createPageReader(QString::fromLatin1(c.name).toUpper());
        ASSERT_TRUE(byName) << c.name;
        EXPECT_EQ(byName->typeName(), c.name);
    }
    EXPECT_FALSE(createPageReader(QStringLiteral("ovNothing")));
}

TEST(PageReaderMembers, PropertiesByNameWithoutRegardToCase)
{
    const auto reader = std::make_shared<ovWebBrowser>();
    EXPECT_TRUE(reader->let("BILLID", Variant(QStringLiteral("17"))).ok());
    EXPECT_EQ(reader->billID, 17);
    // The text "17" was converted when assigned, so it reads back as a 32-bit integer and not as a
    // string.
    EXPECT_EQ(reader->get("billid").value(), Variant(std::int32_t(17)));
    // A refused value must leave the property as it was, here 0.
    EXPECT_FALSE(reader->let("Enabled", Variant(70000.0)).ok());
    EXPECT_EQ(reader->Enabled, 0);
    EXPECT_TRUE(reader->let("SelectedCommand", Variant(QStringLiteral("cmdOK"))).ok());
    EXPECT_EQ(reader->SelectedCommand, "cmdOK");
    EXPECT_FALSE(reader->get("NoSuchProperty").ok());
}

TEST(PageReaderMembers, FindSelectedWithoutAnElementResetsTheResultsOnly)
{
    const PageSnapshot page = chain({element("cmdCancel"), element("ovInstance", {{"BillID", "12"}})});
    // A null object, a number, an empty variant and an object that is no page element: each must
    // count as finding nothing, not as a failed call.
    const Variant notElements[] = {Variant(DispatchPtr()), Variant(std::int32_t(3)), Variant(),
                                   Variant(DispatchPtr(std::make_shared<ovBill>()))};
    for (const Variant& argument : notElements) {
        ovWebBrowser reader;
        reader.FindSelected(page);
        // Without a successful search first, the checks for false below would pass on a reader
        // that had never been set.
        ASSERT_TRUE(reader.ValidObject && reader.ValidCommand);
        Arguments args{argument};
        EXPECT_TRUE(reader.invoke("findselected", CallKind::Method, args).ok());
        EXPECT_FALSE(reader.ValidObject);
        EXPECT_FALSE(reader.ValidCommand);
        EXPECT_EQ(reader.SelectedCommand, "");
        // The bill number read from the page by the first search survives, as only the three
        // results are reset.
        EXPECT_EQ(reader.billID, 12);
    }
}

} // namespace
} // namespace ov::test
