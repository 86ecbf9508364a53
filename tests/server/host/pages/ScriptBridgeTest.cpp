#include "server/host/pages/engine/ScriptBridge.h"

#include "common/automation/Conversions.h"
#include "common/automation/MemberTable.h"
#include "tests/support/EventLoop.h"
#include "tests/support/QtPrinting.h"

#include <QJSEngine>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// An object with each kind of member a page meets: properties, properties that
// take a key (a number, any value, a variable by reference), one whose only
// argument may be left out, methods with by-reference arguments, a default
// member, an enumeration and failing calls.
class Counter : public Dispatchable<Counter> {
public:
    static const MemberTable<Counter>& members()
    {
        static const MemberTable<Counter> table = [] {
            MemberTable<Counter> t(u"Counter"_s);
            t.get(u"Count"_s, [](Counter& c) { return std::int32_t(c.names.size()); })
                .get(u"Label"_s, [](Counter& c) { return c.label; })
                .let(u"Label"_s, [](Counter& c, const QString& value) { c.label = value; })
                .get(u"Partner"_s, [](Counter& c) { return c.partner; })
                .set(u"Partner"_s, [](Counter& c, const std::shared_ptr<Counter>& value) { c.partner = value; })
                .get(u"Item"_s, [](Counter& c, std::int32_t index) -> DispatchResult {
                    if (index < 1 || index > std::int32_t(c.names.size()))
                        return DispatchResult::failure(DispatchErrors::InvalidProcedureCall, u"Invalid index"_s);
                    return Variant(c.names[std::size_t(index - 1)]);
                })
                // Read without a key it would give null, as for a key it does not hold.
                .get(u"Find"_s,
                     [](Counter& c, const Variant& key) {
                         for (std::size_t i = 0; i < c.names.size(); ++i)
                             if (c.names[i] == textOf(key))
                                 return Variant(std::int32_t(i + 1));
                         return Variant::null();
                     })
                .get(u"Total"_s,
                     [](Counter& c, const Variant& extra) {
                         return std::int32_t(c.names.size()) + (extra.isMissing() ? 0 : toLong(extra).value_or(0));
                     },
                     defaults(Variant::missing()))
                .get(u"Swap"_s,
                     [](Counter&, Variant& value) {
                         value = Variant(u"swapped"_s);
                         return true;
                     })
                .method(u"Add"_s, [](Counter& c, const QString& name) { c.names.push_back(name); })
                .method(u"Self"_s, [](Counter& c) { return std::static_pointer_cast<Counter>(c.shared_from_this()); })
                .method(u"Settings"_s, [](Counter& c, Variant& a, Variant& b) {
                    a = Variant(u"server"_s);
                    b = Variant(std::int32_t(8001));
                })
                .method(u"Echo"_s, [](Counter& c, const Variant& value) { return value; })
                .method(u"TypeOf"_s, [](Counter& c, const Variant& value) { return Variant::typeName(value.type()); })
                .method(u"Grid"_s, [](Counter& c, Variant& grid) {
                    VariantArray array = VariantArray::twoDimensional(0, 2, 0, 1);
                    *array.at({2, 1}) = Variant(u"corner"_s);
                    grid = Variant(std::move(array));
                    return std::int16_t(1);
                })
                .method(u"Fail"_s, [](Counter&) { return DispatchResult::failure(1010, u"No shift is active!"_s); })
                .defaultMember(u"Item"_s)
                .enumerator([](Counter& c) {
                    std::vector<Variant> out;
                    for (const QString& name : c.names)
                        out.emplace_back(name);
                    return out;
                });
            return t;
        }();
        return table;
    }

    std::vector<QString> names;
    QString label;
    std::shared_ptr<Counter> partner;
};

class ScriptBridgeTest : public ::testing::Test {
protected:
    ScriptBridgeTest()
    {
        bridge_ = std::make_unique<ScriptBridge>(engine_);
        counter_->names = {u"PC01"_s, u"PC02"_s};
        engine_.globalObject().setProperty(u"obj"_s, bridge_->wrap(counter_));
        engine_.globalObject().setProperty(u"ref"_s, bridge_->refFunction());
    }

    // The value of a script, or "Error <number>: <description>" for a thrown error.
    QString run(const QString& script)
    {
        const QJSValue value = engine_.evaluate(script);
        if (value.isError())
            return u"Error "_s + value.property(u"number"_s).toString() + u": "_s + value.property(u"message"_s).toString();
        return value.toString();
    }

    // The engine needs the application first.
    struct Application {
        Application() { test::useQtApplication(); }
    } application_;
    QJSEngine engine_;
    std::unique_ptr<ScriptBridge> bridge_;
    std::shared_ptr<Counter> counter_ = std::make_shared<Counter>();
};

TEST_F(ScriptBridgeTest, MembersReadAndCallAsAPageExpects)
{
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"obj.Count", u"2"},
        {u"obj.count + 1", u"3"},
        {u"typeof obj.Add", u"function"},
        {u"obj.Add('PC03'); obj.Count", u"3"},
        {u"obj(2)", u"PC02"},
        {u"obj.Item(1)", u"PC01"},
        {u"obj.Find('PC02')", u"2"},
        {u"obj.find('PC01') + 1", u"2"},
        {u"obj.Find('PC09') === null", u"true"},
        {u"typeof obj.Find", u"function"},
        {u"var find = obj.Find; find('PC02')", u"2"},
        {u"var h = ref(); [obj.Swap(h), h.value].join()", u"true,swapped"},
        {u"typeof obj.Total + ':' + obj.Total", u"number:2"},
        {u"obj.Self().Count", u"2"},
        {u"obj.Self.Count", u"2"},
        {u"obj.Self.Self()(1)", u"PC01"},
        {u"obj.Label = 'desk'; obj.Label", u"desk"},
        {u"obj.Partner = obj.Self(); obj.Partner.Count", u"2"},
        {u"obj.Partner === null", u"true"},
        {u"var seen = []; for (const name of obj) seen.push(name); seen.join()", u"PC01,PC02"},
        {u"var a = ref(), b = ref('old'); obj.Settings(a, b); a.value + ':' + b.value", u"server:8001"},
        {u"var plain = 'old'; obj.Settings(plain, ref()); plain", u"old"},
        {u"var g = ref(); [obj.Grid(g), g.value.lbound(1), g.value.ubound(1), g.value.ubound(2), g.value.getItem(2, 1)].join()",
         u"1,0,2,1,corner"},
        {u"var g = ref(); obj.Grid(g); obj.Echo(g.value).getItem(2, 1)", u"corner"},
        {u"'' + obj", u"[object Counter]"},
        {u"obj.Fail()", u"Error 1010: No shift is active!"},
        {u"obj(7)", u"Error 5: Invalid index"},
        // A member the class lacks fails where it is read, whether called or
        // not, or written, and the text names it as the page wrote it.
        {u"try { obj.NoSuchMember() } catch (e) { e.number + '/' + e.description }",
         u"438/Object doesn't support this property or method: 'Counter.NoSuchMember'"},
        {u"try { obj.NoSuchMember() } catch (e) { e instanceof TypeError }", u"true"},
        {u"try { obj.Self().NoSuchMember(1) } catch (e) { e.number + '/' + e.description }",
         u"438/Object doesn't support this property or method: 'Counter.NoSuchMember'"},
        {u"try { obj.Cuont = 3 } catch (e) { e.number + '/' + e.description }",
         u"438/Object doesn't support this property or method: 'Counter.Cuont'"},
        {u"var n = 0; try { n = obj.Cuont + 1; } catch (e) { n = e.number; } n", u"438"},
        {u"var n = 'unread'; try { var x = obj.Cuont; n = 'read'; } catch (e) { n = e.number; } n", u"438"},
        {u"obj.Cuont", u"Error 438: Object doesn't support this property or method: 'Counter.Cuont'"},
        // `in` answers for the members of the class, as a read finds them.
        {u"['Count' in obj, 'count' in obj, 'Add' in obj, 'Item' in obj, 'Label' in obj].join()",
         u"true,true,true,true,true"},
        {u"['Cuont' in obj, 'toString' in obj, 'valueOf' in obj].join()", u"false,false,false"},
        {u"['Count' in obj.Self(), 'Cuont' in obj.Self()].join()", u"true,false"},
        {u"try { null.x } catch (e) { String(e.number) + '/' + e.description }", u"undefined/undefined"},
        {u"var e = new TypeError('mine'); e.number = 5; e.number", u"5"},
        // An object handed out again is the same object, and so is its member read as a function.
        {u"obj.Self() === obj.Self()", u"true"},
        {u"obj.Self() === obj", u"true"},
        {u"obj.Add === obj.Add", u"true"},
        {u"try { obj.Fail() } catch (e) { e.number + '/' + e.description }", u"1010/No shift is active!"},
        {u"obj.Echo({})", u"Error 13: Type mismatch"},
    };
    // The first pass learns what each member is; the second reads it from
    // what was learned, and must give the same.
    for (const char* pass : {"first", "again"}) {
        SCOPED_TRACE(pass);
        for (const auto& c : cases) {
            counter_->names = {u"PC01"_s, u"PC02"_s};
            counter_->partner = nullptr;
            EXPECT_EQ(run(QString::fromUtf16(c.script)), QString::fromUtf16(c.result)) << QString::fromUtf16(c.script);
        }
    }
}

// A page's reads hold nothing new: the same object read at every step of a
// loop is one object of the bridge, and a call with plain arguments passes
// them as they are.
TEST_F(ScriptBridgeTest, ReadingTheSameObjectAgainHoldsNothingMore)
{
    run(u"obj.Self().Count"_s);
    const QString loop = u"var total = 0; for (var i = 0; i < 1000; ++i) total += obj.Self().Self().Count + obj.Echo(i) - i; total"_s;
    EXPECT_EQ(run(loop), u"2000"_s);
    const std::size_t held = bridge_->heldObjects();
    EXPECT_EQ(run(loop), u"2000"_s);
    EXPECT_EQ(bridge_->heldObjects(), held);
    EXPECT_EQ(held, 1u); // obj and what Self gives are one
}

TEST_F(ScriptBridgeTest, ValuesCrossInBothDirections)
{
    // Script values as the object receives them.
    const struct {
        const char16_t* script;
        const char16_t* type;
    } toObject[] = {
        {u"undefined", u"Empty"}, {u"null", u"Null"},       {u"true", u"Boolean"},
        {u"42", u"Long"},         {u"-2147483648", u"Long"}, {u"2147483648", u"Double"},
        {u"1.5", u"Double"},      {u"'text'", u"String"},    {u"new Date(2026, 0, 2)", u"Date"},
        {u"[1, 'a']", u"Array"},  {u"obj", u"Object"},
    };
    for (const auto& c : toObject)
        EXPECT_EQ(run(u"obj.TypeOf("_s + QString::fromUtf16(c.script) + u")"_s), QString::fromUtf16(c.type))
            << QString::fromUtf16(c.script);

    // Automation values as the script receives them.
    const struct {
        Variant value;
        const char16_t* script; // applied to the value v
        const char16_t* result;
    } toScript[] = {
        {Variant(), u"v === undefined", u"true"},
        {Variant::null(), u"v === null", u"true"},
        {Variant(std::int16_t(-7)), u"v", u"-7"},
        {Variant(Currency::fromRaw(123456)), u"v", u"12.3456"},
        {Variant(2.5f), u"v", u"2.5"},
        {Variant(*AutomationDate::fromCivil(2026, 12, 14, 15, 30, 0)),
         u"[v.getFullYear(), v.getMonth() + 1, v.getDate(), v.getHours(), v.getMinutes()].join()", u"2026,12,14,15,30"},
        {Variant(VariantArray::fromList({Variant(u"a"_s), Variant(std::int32_t(1))}, 1)), u"v.join()", u"a,1"},
        {Variant(DispatchPtr()), u"v === null", u"true"},
    };
    for (const auto& c : toScript) {
        engine_.globalObject().setProperty(u"v"_s, bridge_->toScript(c.value));
        EXPECT_EQ(run(QString::fromUtf16(c.script)), QString::fromUtf16(c.result)) << QString::fromUtf16(c.script);
    }

    // A date survives the way there and back.
    EXPECT_EQ(run(u"obj.Echo(new Date(2026, 11, 14, 15, 30, 5)).getTime() === new Date(2026, 11, 14, 15, 30, 5).getTime()"_s),
              u"true"_s);
}

TEST_F(ScriptBridgeTest, ReleasedObjectsAreOutOfReach)
{
    run(u"var kept = obj.Self();"_s);
    bridge_->release();
    engine_.globalObject().setProperty(u"fresh"_s, bridge_->wrap(std::make_shared<Counter>()));
    EXPECT_EQ(run(u"kept.Count"_s), u"Error 91: Object variable or With block variable not set"_s);
    EXPECT_EQ(run(u"obj.Count"_s), u"Error 91: Object variable or With block variable not set"_s);
    EXPECT_EQ(run(u"fresh.Count"_s), u"0"_s);
}

} // namespace
} // namespace ov
