/*
 * Checks how the code pages a machine reports become a collection of encodings. LoadWebEncodings
 * asks a CodePageSource for numbers, looks each one up in a fixed table and adds the entries it
 * finds to an OVWebEncodings, where they are reached by name or by position. Most cases replace
 * the machine with a fixed list so that results do not depend on the system, while the last one
 * uses the real source. The rest cover the exact texts of the table and the collection's rules for
 * duplicate, missing and absent keys.
 */
#include "server/datastore/EnumLanguages.h"
#include "server/datastore/OVWebEncodings.h"
#include "server/datastore/SystemCodePageSource.h"

#include <gtest/gtest.h>

#include <set>

namespace ov {
namespace {

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// Reports fixed code pages and remembers what it was asked for.
class FixedCodePages : public CodePageSource {
public:
    explicit FixedCodePages(std::vector<std::int32_t> pages) : pages_(std::move(pages)) {}
    std::vector<std::int32_t> codePages(CodePageSelection selection) const override
    {
        // Recording inside a const override is why asked is mutable. It lets a test show that the
        // source was not consulted at all.
        asked.push_back(selection);
        return pages_;
    }
    mutable std::vector<CodePageSelection> asked;

private:
    std::vector<std::int32_t> pages_;
};

TEST(OVWebEncodings, InstalledCodePagesThatTheTableKnowsBecomeEncodingsInReportedOrder)
{
    OVWebEncodings encodings;
    FixedCodePages machine({1252, 437, 850, 1252});
    EnumLanguages::LoadWebEncodings(EnumLanguages::InstalledCodePages, encodings, machine);
    EXPECT_EQ(machine.asked, std::vector<CodePageSelection>{CodePageSelection::Installed});
    ASSERT_EQ(encodings.Count(), 2); // 437 is not in the table; 1252 reported twice adds one
    const OVWebEncodingPtr first = encodings.Item(Variant(std::int32_t{1}));
    EXPECT_EQ(first->Name, q("Western European (Windows)"));
    const OVWebEncodingPtr dos = encodings.Item(Variant(q("Western European (DOS)")));
    ASSERT_TRUE(dos);
    // The machine reported 850, but the entry carries 1252: the number used for the lookup and the
    // CodePage of the encoding are separate columns of the table.
    EXPECT_EQ(dos->CodePage, 1252);
    EXPECT_EQ(dos->Charset, q("ibm850"));
    EXPECT_EQ(dos->vbCharset, 0);
}

TEST(OVWebEncodings, SelectorsOtherThanInstalledOrSupportedLoadNothing)
{
    // added serves as two expectations. The source reports one known page, so a selector that
    // loads gives one entry and one request, and any other gives none of either.
    struct Case { std::int16_t selector; int added; };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 0}, {-1, 0}};
    for (const Case& c : cases) {
        OVWebEncodings encodings;
        FixedCodePages machine({949});
        EnumLanguages::LoadWebEncodings(c.selector, encodings, machine);
        EXPECT_EQ(encodings.Count(), c.added) << c.selector;
        EXPECT_EQ(machine.asked.size(), static_cast<std::size_t>(c.added)) << c.selector;
    }
}

TEST(OVWebEncodings, TheTableKeepsItsTextsExactly)
{
    // reported is the number looked up, and codePage is what the encoding then carries; 28591, for
    // example, gives 1252.
    struct Case { std::int32_t reported; const char* name; std::int32_t codePage; const char* charset; std::int32_t vb; };
    const Case cases[] = {
        {28591, "Western European (ISO)", 1252, " iso-8859-1", 0},
        {852, "Central European (DOS)", 1250, "imb852", 238},
        {50220, "Japanese (JIS)", 932, "iso-2022-jp", 128},
        {50222, "Japanese (JIS-Allow 1 byte Kana -SO/SI)", 932, "iso-2022-jp", 128},
        {1361, "Korean(Johab)", 1361, "Johab", 129},
        {28598, "Hebrew(ISO - Visual)", 1255, "iso-8859-8", 177},
        {38598, "Hebrew(ISO - Logical)", 1255, "iso-8859-8 -i", 177},
        {10001, "Japanese (MAC)", 932, " x-mac-japanese ", 128},
        {720, "Arabic (DOS)", 1256, "DOS -720", 178},
        {52936, "Chinese Simplified(HZ)", 936, "hz-gb-2312", 134},
    };
    for (const Case& c : cases) {
        const CodePageEntry* e = EnumLanguages::CodePageInfo(c.reported);
        ASSERT_TRUE(e) << c.reported;
        EXPECT_EQ(e->Name, q(c.name));
        EXPECT_EQ(e->CodePage, c.codePage);
        // Compared character for character, including leading, inner and trailing spaces, so
        // tidying a charset in the table fails here.
        EXPECT_EQ(e->Charset, q(c.charset));
        EXPECT_EQ(e->vbCharset, c.vb);
    }
    EXPECT_EQ(EnumLanguages::CodePageInfo(437), nullptr);
    std::set<std::int32_t> reported;
    // Names are lowered because the collection compares them without case; two that differed only
    // in case would be one key, and the second entry could not be added.
    std::set<QString> names;
    for (const CodePageEntry& e : EnumLanguages::codePageTable()) {
        reported.insert(e.reported);
        names.insert(e.Name.toLower());
    }
    EXPECT_EQ(reported.size(), EnumLanguages::codePageTable().size()); // one entry per code page
    EXPECT_EQ(names.size(), reported.size());                         // and a key of its own
}

TEST(OVWebEncodings, ItemFindsByNameInAnyCaseOrByPosition)
{
    OVWebEncodings encodings;
    FixedCodePages machine({949, 1251});
    EnumLanguages::LoadWebEncodings(0, encodings, machine);
    // 949 is reported first, so Korean is at position 1. With two entries loaded, position 3 below
    // lies past the end.
    const OVWebEncodingPtr korean = encodings.Item(Variant(q("Korean")));
    ASSERT_TRUE(korean);
    // Pointers are compared, so the name in another case and the position must lead to the same
    // record and not to a copy.
    EXPECT_EQ(encodings.Item(Variant(q("korean"))), korean);
    EXPECT_EQ(encodings.Item(Variant(std::int32_t{1})), korean);
    EXPECT_EQ(encodings.Item(Variant(q("Thai (Windows)"))), nullptr);
    EXPECT_EQ(encodings.Item(Variant(std::int32_t{3})), nullptr);

    // Item is the default member; a missing one is nothing, not an error.
    EXPECT_EQ(encodings.get(QString(), {Variant(q("KOREAN"))}).value(), Variant(DispatchPtr(korean)));
    EXPECT_TRUE(encodings.get(q("Item"), {Variant(q("none"))}).value().isNull());
    // Property names are matched without case too: charset reads the Charset field.
    EXPECT_EQ(korean->get(q("charset")).value(), Variant(q("ks_c_5601-1987")));
    EXPECT_EQ(encodings.call(q("_NewEnum")).value().asArray().size(), 2);
}

TEST(OVWebEncodings, RemovingWhatIsNotHeldIsAnErrorForTheCaller)
{
    OVWebEncodings encodings;
    encodings.Add(q("Korean"), 949, q("ks_c_5601-1987"), 129, q("Korean"));
    encodings.Add(q("Greek"), 1253, q("windows-1253"), 161, q("Greek"));
    // An unknown name, a position one past the two entries, and 0, which is below the first
    // position.
    const Variant missing[] = {Variant(q("Thai")), Variant(std::int32_t{3}), Variant(std::int32_t{0})};
    for (const Variant& key : missing) {
        const DispatchResult result = encodings.call(q("Remove"), {key});
        ASSERT_FALSE(result.ok()) << textOf(key).toStdString();
        EXPECT_EQ(result.error().code, DispatchErrors::InvalidProcedureCall);
    }
    EXPECT_EQ(encodings.Count(), 2);
    EXPECT_TRUE(encodings.call(q("Remove"), {Variant(q("KOREAN"))}).ok());
    // Removing Korean closes the gap, so Greek moves from position 2 to position 1.
    EXPECT_EQ(encodings.Item(Variant(std::int32_t{1}))->Name, q("Greek"));
}

TEST(OVWebEncodings, AddReturnsTheRecordEvenWhenItsKeyIsHeldOrItHasNone)
{
    OVWebEncodings encodings;
    const OVWebEncodingPtr first = encodings.Add(q("Greek"), 1253, q("windows-1253"), 161, q("Greek"));
    // GREEK is the same key as Greek, so this record is returned to the caller but does not enter
    // the collection.
    const OVWebEncodingPtr refused = encodings.Add(q("Other"), 1, q("x"), 0, q("GREEK"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Name, q("Other"));
    // The entry that held the key first stays; it is neither replaced nor changed.
    EXPECT_EQ(encodings.Item(Variant(q("greek"))), first);

    // Late-bound, without the optional key: reachable by position only.
    const DispatchResult keyless = encodings.call(q("Add"), {Variant(q("Plain")), Variant(std::int32_t{1252}),
                                                             Variant(q("windows-1252")), Variant(std::int32_t{0})});
    ASSERT_TRUE(keyless.ok());
    // Greek and Plain make two. The record refused above is not counted, so Plain takes position
    // 2.
    EXPECT_EQ(encodings.Count(), 2);
    EXPECT_EQ(encodings.Item(Variant(std::int32_t{2}))->Name, q("Plain"));
    // The name is not used as a key when the key is omitted, so a search by name finds nothing.
    EXPECT_EQ(encodings.Item(Variant(q("Plain"))), nullptr);
    // A code page that does not convert to a number refuses the call.
    EXPECT_FALSE(encodings.call(q("Add"), {Variant(q("Bad")), Variant(q("not a number")), Variant(q("x")),
                                           Variant(std::int32_t{0})}).ok());
}

TEST(OVWebEncodings, TheSystemReportsTableCodePagesItsConvertersCanConvert)
{
    // What is installed differs between machines, so only rules that hold everywhere are checked:
    // ascending order, membership in the table, and the presence of 28591.
    const std::vector<std::int32_t> pages = SystemCodePageSource().codePages(CodePageSelection::Installed);
    EXPECT_TRUE(std::is_sorted(pages.begin(), pages.end()));
    for (const std::int32_t page : pages)
        EXPECT_NE(EnumLanguages::CodePageInfo(page), nullptr) << page;
    // Latin-1 is converted by every build of the converters, with or without ICU.
    EXPECT_NE(std::find(pages.begin(), pages.end(), 28591), pages.end());
    EXPECT_FALSE(SystemCodePageSource::canConvert(99999, q("no-such-charset")));
    // The table stores this charset with a leading space, so the names to try must include it
    // trimmed.
    EXPECT_TRUE(SystemCodePageSource::converterNames(28591, q(" iso-8859-1")).contains(q("iso-8859-1")));
}

} // namespace
} // namespace ov
