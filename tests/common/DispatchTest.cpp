/*
 * Exercises late-bound calls on a sample object: a member name, a call kind and a list of Variants
 * go in, and a DispatchResult with a value or an error comes out. Shelf describes its members once
 * in a static table of handlers, and get, let, call and invoke reach them by name. The tests
 * follow such calls through name lookup, optional and by-reference arguments, the default member,
 * enumeration and failures.
 */
#include "common/automation/Conversions.h"
#include "common/automation/MemberTable.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

// A small collection with every kind of member the layer supports.
class Shelf : public Dispatchable<Shelf> {
public:
    // The table is built on the first call and then shared by Shelf objects, so the handlers
    // capture nothing and receive the object they work on as a parameter.
    static const MemberTable<Shelf>& members()
    {
        static const MemberTable<Shelf> table = MemberTable<Shelf>(QStringLiteral("Shelf"))
            .get(QStringLiteral("Label"), [](Shelf& s, Arguments&) { return DispatchResult(Variant(s.label)); })
            .let(QStringLiteral("Label"), [](Shelf& s, Arguments& a) {
                // The value being assigned arrives as the first argument.
                s.label = textOf(argumentAt(a, 0));
                return DispatchResult();
            })
            .method(QStringLiteral("Add"), [](Shelf& s, Arguments& a) {
                // The second argument is optional: one copy unless told.
                const Variant& copies = argumentAt(a, 1);
                // Only a Missing count means one copy; a count that does not convert becomes 0 and
                // adds nothing.
                const int count = copies.isMissing() ? 1 : toLong(copies).value_or(0);
                for (int i = 0; i < count; ++i)
                    s.items.push_back(textOf(argumentAt(a, 0)));
                return DispatchResult(Variant(static_cast<std::int32_t>(s.items.size())));
            })
            .method(QStringLiteral("TakeFirst"), [](Shelf& s, Arguments& a) {
                // a[0] may be written only if the caller passed a slot, so a call without
                // arguments gives False and leaves the shelf unchanged.
                if (s.items.empty() || a.empty())
                    return DispatchResult(Variant(false));
                a[0] = Variant(s.items.front()); // written back to the caller
                s.items.erase(s.items.begin());
                return DispatchResult(Variant(true));
            })
            .get(QStringLiteral("Item"), [](Shelf& s, Arguments& a) {
                const auto index = toLong(argumentAt(a, 0));
                // Positions count from 1. The empty optional is ruled out first because the other
                // tests dereference it. With three items, 0 and 4 are refused and 3 reads
                // items[2].
                if (!index || *index < 1 || *index > static_cast<int>(s.items.size()))
                    return DispatchResult::failure(DispatchErrors::InvalidProcedureCall, QStringLiteral("Invalid index"));
                return DispatchResult(Variant(s.items[*index - 1]));
            })
            .method(QStringLiteral("Explode"), [](Shelf&, Arguments&) -> DispatchResult {
                throw std::runtime_error("boom");
            })
            .defaultMember(QStringLiteral("Item"))
            .enumerator([](Shelf& s) {
                // The items are copied, so later changes to the shelf do not reach a list already
                // handed out.
                std::vector<Variant> out;
                for (const QString& item : s.items)
                    out.emplace_back(item);
                return out;
            });
        return table;
    }

    QString label;
    std::vector<QString> items;
};

TEST(Dispatch, MembersAreFoundWithoutRegardToCase)
{
    auto shelf = std::make_shared<Shelf>();
    EXPECT_TRUE(shelf->let(QStringLiteral("lAbEl"), Variant("Books")).ok());
    EXPECT_EQ(shelf->get(QStringLiteral("LABEL")).value(), Variant("Books"));
    EXPECT_EQ(shelf->call(QStringLiteral("add"), {Variant("a")}).value(), Variant(1));
    EXPECT_EQ(shelf->typeName(), QStringLiteral("Shelf"));
    EXPECT_TRUE(shelf->memberNames().contains(QStringLiteral("TakeFirst")));
}

TEST(Dispatch, MissingOptionalArgumentTakesItsDefault)
{
    auto shelf = std::make_shared<Shelf>();
    shelf->call(QStringLiteral("Add"), {Variant("a")});
    shelf->call(QStringLiteral("Add"), {Variant("b"), Variant(3)});
    // Missing passed explicitly counts like an argument left out, so the three calls add 1 + 3 + 1
    // items.
    shelf->call(QStringLiteral("Add"), {Variant("c"), Variant::missing()});
    EXPECT_EQ(shelf->items.size(), 5u);
}

TEST(Dispatch, ByReferenceArgumentsAreWrittenBack)
{
    auto shelf = std::make_shared<Shelf>();
    shelf->call(QStringLiteral("Add"), {Variant("first")});
    // invoke writes into the caller's own list, so the test keeps a named one with a slot ready
    // for the item taken.
    Arguments args{Variant()};
    const DispatchResult result = shelf->invoke(QStringLiteral("TakeFirst"), CallKind::Method, args);
    EXPECT_EQ(result.value(), Variant(true));
    EXPECT_EQ(args[0], Variant("first"));
}

TEST(Dispatch, DefaultMemberAndEnumeration)
{
    auto shelf = std::make_shared<Shelf>();
    shelf->call(QStringLiteral("Add"), {Variant("x")});
    shelf->call(QStringLiteral("Add"), {Variant("y")});
    // An empty name selects the default member, here Item, and position 2 is the second item
    // added.
    EXPECT_EQ(shelf->get(QString(), {Variant(2)}).value(), Variant("y"));

    // Enumeration goes through a reserved member name and gives an array counted from 0, unlike
    // Item.
    const DispatchResult items = shelf->call(QString::fromLatin1(EnumeratorMember));
    ASSERT_TRUE(items.value().isArray());
    const VariantArray& array = items.value().asArray();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(*array.at({0}), Variant("x"));
    EXPECT_EQ(*array.at({1}), Variant("y"));
}

TEST(Dispatch, FailuresComeBackAsErrorValues)
{
    auto shelf = std::make_shared<Shelf>();
    const DispatchResult unknown = shelf->call(QStringLiteral("Fly"));
    EXPECT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().code, DispatchErrors::UnknownMember);

    // A property that only reads cannot be assigned.
    EXPECT_FALSE(shelf->let(QStringLiteral("Item"), Variant(1)).ok());

    // The exception does not escape the call: it becomes an AutomationError with the exception's
    // text as description.
    const DispatchResult thrown = shelf->call(QStringLiteral("Explode"));
    EXPECT_FALSE(thrown.ok());
    EXPECT_EQ(thrown.error().code, DispatchErrors::AutomationError);
    EXPECT_EQ(thrown.error().description, QStringLiteral("boom"));

    // The shelf is empty here, so position 7 is past its end.
    const DispatchResult outOfRange = shelf->get(QStringLiteral("Item"), {Variant(7)});
    EXPECT_EQ(outOfRange.error().code, DispatchErrors::InvalidProcedureCall);
}

} // namespace
} // namespace ov
