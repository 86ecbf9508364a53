/*
 * Tests members registered straight from C++ signatures, where the binding converts each Variant
 * argument to the parameter's type, runs the member and turns its result back into a Variant. Till
 * offers parameters by value, by reference and by pointer, with and without defaults, and records
 * what it received so the tests can compare. Arguments are checked before the member runs, so a
 * bad call leaves the object untouched. Counter does the same for members that live in a part it
 * owns, and the last test reads back the form each binding declares.
 */
#include "common/automation/MemberTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace ov {
namespace {

// A till whose members are bound straight from their C++ signatures.
class Till : public Dispatchable<Till> {
public:
    static const MemberTable<Till>& members()
    {
        // Built once by the lambda, which is called on the spot, and then shared by Till objects;
        // the registrations therefore name members and capture no object.
        static const MemberTable<Till> table = [] {
            MemberTable<Till> t(QStringLiteral("Till"));
            // Defaults belong to the last parameters: the two given here are for Note and Points,
            // so ID and Amount stay required.
            t.method(QStringLiteral("Pay"), &Till::Pay, defaults(QString(), 0.0));
            t.method(QStringLiteral("Take"), &Till::Take);
            t.method(QStringLiteral("Count"), &Till::Count, defaults(std::int16_t(1)));
            // A null default makes the by-reference argument optional, and the member can tell
            // that it was left out.
            t.method(QStringLiteral("Note"), &Till::Note, defaults(nullptr));
            t.method(QStringLiteral("Echo"), &Till::Echo);
            t.get(QStringLiteral("Self"), &Till::self);
            t.get(QStringLiteral("Total"), &Till::total);
            t.let(QStringLiteral("Total"), &Till::setTotal);
            // A lambda takes the object first; the parameters after it are the caller's arguments.
            // Returning a DispatchResult lets it report an error of its own.
            t.method(QStringLiteral("Refuse"), [](Till&, std::int32_t) {
                return DispatchResult::failure(DispatchErrors::InvalidProcedureCall, QStringLiteral("no"));
            });
            // No default is given on purpose: the trailing pointer alone makes the second argument
            // optional.
            t.method(QStringLiteral("Mark"), [](Till&, std::int32_t, std::int32_t*) {});
            // A procedure that may be refused.
            t.method(QStringLiteral("Close"), [](Till&, std::int32_t drawer) -> Expected<void> {
                // An Expected<void> without an error means success with no value to hand back.
                if (drawer > 0)
                    return {};
                return Unexpected(Failure{3251, QStringLiteral("Till"), QStringLiteral("No such drawer.")});
            });
            // Takes the argument list as it comes, so there is no signature to derive a form from.
            t.method(QStringLiteral("Raw"), [](Till&, Arguments&) { return DispatchResult(); });
            t.enumerator([](Till&) { return std::vector<Variant>(); });
            return t;
        }();
        return table;
    }

    // Pay(ID As Long, Amount As Currency, [Note As String], [Points As Double]) As Long
    std::int32_t Pay(std::int32_t ID, Currency Amount, const QString& Note, double Points)
    {
        // Counted so that a test can tell a call refused beforehand from one that reached the
        // member.
        ++calls;
        paidId = ID;
        paid = Amount;
        note = Note;
        points = Points;
        // Derived from ID, so the result also shows that the argument arrived: 21 gives 42.
        return ID * 2;
    }
    // Take(Amount As Double, Message As String) with Message by reference.
    bool Take(double Amount, QString& Message)
    {
        ++calls;
        // Assigning to the reference is what changes the caller's argument once the call is done.
        Message = QStringLiteral("took ") + QString::number(Amount);
        return true;
    }
    // Tally is read as well as written, so the caller's value has to be converted on the way in
    // and stored on the way out.
    void Count(std::int16_t& Tally, std::int16_t Step) { Tally = static_cast<std::int16_t>(Tally + Step); }
    // An optional by-reference Long: null when left out.
    void Note(std::int32_t* Ticket)
    {
        // Recorded before the write, as a null Ticket leaves no other trace.
        noteHadTicket = Ticket != nullptr;
        if (Ticket)
            *Ticket = 77;
    }
    // A const Variant& needs no conversion, so Null and Missing come through as they are.
    Variant Echo(const Variant& value) { return value; }
    // shared_from_this requires that a shared_ptr already owns the object, which is why the tests
    // create it with make_shared. The cast leads back from the base type to Till.
    std::shared_ptr<Till> self() { return std::static_pointer_cast<Till>(shared_from_this()); }
    Currency total() const { return paid; }
    void setTotal(Currency value) { paid = value; }

    int calls = 0;
    std::int32_t paidId = 0;
    Currency paid;
    // This and the -1 below differ from the defaults Pay is bound with, an empty text and 0.0, so
    // a default that was really passed can be told from a member that never ran.
    QString note = QStringLiteral("unset");
    double points = -1;
    bool noteHadTicket = false;
};

// One call of Pay with the outcome expected from it.
struct Case {
    const char* name;
    Arguments args;
    int error;    // 0 for success
    int calls;    // calls of the member that happened
};

TEST(MemberBinding, ArgumentsAreCheckedBeforeTheMemberRuns)
{
    const Variant missing = Variant::missing();
    // The rows separate three refusals: a required argument that is absent or Missing, a value
    // that does not convert, and a number too large for its type. 1e12 exceeds a 32-bit integer
    // and 1e20 exceeds Currency, which is an overflow even when written as text.
    const Case cases[] = {
        {"all given", {Variant(3), Variant(2.5), Variant("n"), Variant(1.0)}, 0, 1},
        {"optional ones left out", {Variant(3), Variant(2.5)}, 0, 1},
        {"optional one passed as Missing", {Variant(3), Variant(2.5), missing, Variant(1.0)}, 0, 1},
        {"number as text", {Variant("3"), Variant("2.5")}, 0, 1},
        {"required one left out", {Variant(3)}, DispatchErrors::ArgumentNotOptional, 0},
        {"required one passed as Missing", {missing, Variant(2.5)}, DispatchErrors::ArgumentNotOptional, 0},
        {"required one unconvertible", {Variant("three"), Variant(2.5)}, DispatchErrors::TypeMismatch, 0},
        {"optional one unconvertible", {Variant(3), Variant(2.5), Variant(), Variant("x")},
         DispatchErrors::TypeMismatch, 0},
        {"whole number out of range", {Variant(1e12), Variant(2.5)}, DispatchErrors::Overflow, 0},
        {"money out of range", {Variant(3), Variant(1e20)}, DispatchErrors::Overflow, 0},
        {"money out of range as text", {Variant(3), Variant("1e20")}, DispatchErrors::Overflow, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, so calls starts at 0.
        auto till = std::make_shared<Till>();
        // The rows are const, while invoke needs a list it may write to.
        Arguments args = c.args;
        const DispatchResult result = till->invoke(QStringLiteral("Pay"), CallKind::Method, args);
        EXPECT_EQ(result.ok() ? 0 : result.error().code, c.error);
        EXPECT_EQ(till->calls, c.calls);
        if (!result.ok()) {
            // The binding names the place of the error itself, as table name, dot, member name.
            EXPECT_EQ(result.error().source, QStringLiteral("Till.Pay"));
        }
    }
}

TEST(MemberBinding, ValuesReachTheMemberInTheirPlaces)
{
    auto till = std::make_shared<Till>();
    // Four different values, so arguments delivered in the wrong order would show in the fields
    // below.
    const DispatchResult full = till->call(QStringLiteral("Pay"), {Variant(21), Variant(2.5), Variant("tip"), Variant(4.0)});
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full.value(), Variant(42));
    EXPECT_EQ(till->paidId, 21);
    EXPECT_EQ(till->paid, Currency::fromDouble(2.5).value());
    EXPECT_EQ(till->note, QStringLiteral("tip"));
    EXPECT_EQ(till->points, 4.0);

    // Leaves out Note and Points on a till that still holds "tip" and 4.0 from the first call, so
    // the defaults must overwrite them.
    ASSERT_TRUE(till->call(QStringLiteral("Pay"), {Variant(5), Variant(1)}).ok());
    EXPECT_EQ(till->note, QString()); // the defaults
    EXPECT_EQ(till->points, 0.0);
}

TEST(MemberBinding, ByReferenceArgumentsAreWrittenBack)
{
    auto till = std::make_shared<Till>();
    // The second slot is there to receive the message; its text going in does not matter to Take.
    Arguments args{Variant(2.5), Variant("")};
    const DispatchResult result = till->invoke(QStringLiteral("Take"), CallKind::Method, args);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), Variant(true));
    EXPECT_EQ(args[1], Variant("took 2.5"));

    // The value going in counts too, and comes back in the parameter's type.
    Arguments tally{Variant("4"), Variant(3)};
    // The text "4" goes in as the 16-bit number 4, and 4 + 3 comes back as a 16-bit 7, no longer
    // as text.
    ASSERT_TRUE(till->invoke(QStringLiteral("Count"), CallKind::Method, tally).ok());
    EXPECT_EQ(tally[0], Variant(std::int16_t(7)));
    Arguments byDefault{Variant(std::int16_t(4))};
    ASSERT_TRUE(till->invoke(QStringLiteral("Count"), CallKind::Method, byDefault).ok());
    // Step falls back to its default of 1, so 4 becomes 5.
    EXPECT_EQ(byDefault[0], Variant(std::int16_t(5)));
}

TEST(MemberBinding, OptionalReferenceIsNullWhenLeftOut)
{
    auto till = std::make_shared<Till>();
    Arguments none;
    ASSERT_TRUE(till->invoke(QStringLiteral("Note"), CallKind::Method, none).ok());
    EXPECT_FALSE(till->noteHadTicket);
    // With no argument there is nothing to write back, and the caller's list must not grow.
    EXPECT_TRUE(none.empty());

    // A value of 0 still counts as given: the member gets a pointer, and its 77 replaces the 0.
    Arguments given{Variant(0)};
    ASSERT_TRUE(till->invoke(QStringLiteral("Note"), CallKind::Method, given).ok());
    EXPECT_TRUE(till->noteHadTicket);
    EXPECT_EQ(given[0], Variant(77));
}

TEST(MemberBinding, ResultsTravelInTheirType)
{
    auto till = std::make_shared<Till>();
    EXPECT_EQ(till->call(QStringLiteral("Echo"), {Variant::null()}).value(), Variant::null());
    // A Variant parameter takes Missing as it is.
    EXPECT_TRUE(till->call(QStringLiteral("Echo")).value().isMissing());
    // Compares pointers: the caller gets the same object, not a copy.
    EXPECT_EQ(till->get(QStringLiteral("Self")).value().asObject(), till);
    // The assigned text is converted to the setter's Currency parameter, and reading it back gives
    // a Currency Variant.
    ASSERT_TRUE(till->let(QStringLiteral("Total"), Variant("12.3456")).ok());
    EXPECT_EQ(till->get(QStringLiteral("Total")).value(), Variant(Currency::fromDouble(12.3456).value()));
    // Assignments are checked like calls, so text that is no number is refused before the setter
    // runs.
    EXPECT_EQ(till->let(QStringLiteral("Total"), Variant("much")).error().code, DispatchErrors::TypeMismatch);
    EXPECT_TRUE(till->call(QStringLiteral("Take"), {Variant(1), Variant("")}).value().type() == Variant::Type::Boolean);
    // A void member succeeds with an Empty value.
    EXPECT_EQ(till->call(QStringLiteral("Count"), {Variant(std::int16_t(1))}).value(), Variant());
}

TEST(MemberBinding, AMemberMayReportItsOwnError)
{
    auto till = std::make_shared<Till>();
    EXPECT_EQ(till->call(QStringLiteral("Refuse"), {Variant(1)}).error().code, DispatchErrors::InvalidProcedureCall);
    // Without its argument the call fails in the check, so the member's own error does not appear.
    EXPECT_EQ(till->call(QStringLiteral("Refuse")).error().code, DispatchErrors::ArgumentNotOptional);
    // A refused procedure hands on its failure as it stands; a done one gives nothing.
    const DispatchResult refused = till->call(QStringLiteral("Close"), {Variant(0)});
    // The calls below read error(), which makes sense only on a failed result.
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, 3251);
    EXPECT_EQ(refused.error().description, QStringLiteral("No such drawer."));
    const DispatchResult done = till->call(QStringLiteral("Close"), {Variant(1)});
    EXPECT_TRUE(done.ok());
    EXPECT_TRUE(done.value().isEmpty());
}

// A part that its owner exposes registers its own members on the owner's table.
class Drawer {
public:
    // Gives the running total, not the number just added.
    std::int32_t Open(std::int32_t times) { return opened += times; }
    std::int32_t opened = 0;
};

// Owns a Drawer that may be absent and offers the Drawer's Open as if it were a member of its own.
class Counter : public Dispatchable<Counter> {
public:
    static const MemberTable<Counter>& members()
    {
        static const MemberTable<Counter> table = [] {
            MemberTable<Counter> t(QStringLiteral("Counter"));
            // The table is shared, so the part cannot be fixed here: the lambda finds it from the
            // object at hand, and a null pointer means that this object has none.
            t.part<Drawer>([](Counter& c) { return c.drawer.get(); }).method(QStringLiteral("Open"), &Drawer::Open);
            return t;
        }();
        return table;
    }
    std::unique_ptr<Drawer> drawer;
};

TEST(MemberBinding, PartMembersReachThePartOrFailWithoutIt)
{
    auto counter = std::make_shared<Counter>();
    // No drawer has been set yet, so the call fails with ObjectNotSet and does not go through the
    // null pointer.
    EXPECT_EQ(counter->call(QStringLiteral("Open"), {Variant(1)}).error().code, DispatchErrors::ObjectNotSet);
    counter->drawer = std::make_unique<Drawer>();
    EXPECT_EQ(counter->call(QStringLiteral("Open"), {Variant(2)}).value(), Variant(2));
    EXPECT_EQ(counter->call(QStringLiteral("Open"), {Variant("x")}).error().code, DispatchErrors::TypeMismatch);
    // Only the call with 2 reached Open; the one with "x" failed during conversion and added
    // nothing.
    EXPECT_EQ(counter->drawer->opened, 2);
}

TEST(MemberBinding, EachMemberDeclaresWhatItTakesAndGives)
{
    const auto till = std::make_shared<Till>();
    const auto counter = std::make_shared<Counter>();
    // MemberForm holds the number of arguments, how many of them may be left out, and whether a
    // value comes back: Pay takes 4, of which 2 are optional, and returns one. An empty form is
    // expected where the name is unknown, where the kind does not fit, as with Total asked for as
    // a method, or where the handler takes the raw list. Refuse counts as giving a value since its
    // DispatchResult may hold one, while Close, an Expected<void>, does not.
    const struct {
        std::shared_ptr<Dispatch> object;
        const char* member;
        CallKind kind;
        std::optional<MemberForm> form;
    } cases[] = {
        {till, "Pay", CallKind::Method, MemberForm{4, 2, true}},
        {till, "pay", CallKind::MethodOrGet, MemberForm{4, 2, true}},
        {till, "Take", CallKind::Method, MemberForm{2, 0, true}},
        {till, "Count", CallKind::Method, MemberForm{2, 1, false}},
        {till, "Note", CallKind::Method, MemberForm{1, 1, false}},
        // A trailing optional by-reference argument may be left out without a default.
        {till, "Mark", CallKind::Method, MemberForm{2, 1, false}},
        // A Variant without a default is given by its callers, though it would take Missing.
        {till, "Echo", CallKind::Method, MemberForm{1, 0, true}},
        {till, "Self", CallKind::PropertyGet, MemberForm{0, 0, true}},
        {till, "Total", CallKind::PropertyGet, MemberForm{0, 0, true}},
        {till, "Total", CallKind::PropertyLet, MemberForm{1, 0, false}},
        {till, "Refuse", CallKind::Method, MemberForm{1, 0, true}},
        {till, "Close", CallKind::Method, MemberForm{1, 0, false}},
        {till, "_NewEnum", CallKind::Method, MemberForm{0, 0, true}},
        {counter, "Open", CallKind::Method, MemberForm{1, 0, true}},
        {till, "Total", CallKind::Method, std::nullopt},
        {till, "Nothing", CallKind::MethodOrGet, std::nullopt},
        {till, "Raw", CallKind::Method, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.object->memberForm(QString::fromLatin1(c.member), c.kind), c.form) << c.member;
}

} // namespace
} // namespace ov
