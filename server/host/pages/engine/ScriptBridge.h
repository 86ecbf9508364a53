#pragma once

#include "common/automation/Dispatch.h"
#include "common/automation/LocalDateCache.h"
#include "common/automation/RowCursor.h"
#include "server/host/pages/engine/RowBatch.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>

#include <unordered_map>

namespace ov {

class PageMemory;

// Lets scripts of one engine use automation objects. Each object reaches the
// script as a Proxy over a function:
//
//   obj.Name              a property get that needs no arguments, read as a value;
//                         any other member (a method, a property that takes a key)
//                         reads as a function calling it by name: obj.Item("PC01")
//   obj.Name = v          property let (property set when v is an object)
//   obj(a, b)             the object's default member
//   for (x of obj)        the items of its _NewEnum
//   ref(v)                a holder passed by reference: after the call its
//                         .value holds what the callee left in the argument
//
// Values cross as: Empty and Missing -> undefined, Null -> null, numbers and
// Currency -> number, Date <-> Date (local time), String, Object -> proxy,
// one-dimensional array <-> array, two-dimensional array -> an object with
// getItem(i, j), lbound(d) and ubound(d). A failing call throws an Error
// carrying the call's number and description.
//
// An object handed out again is the same proxy, and the members of each class
// are described once (what obj.Name is: a value, something to call, or no
// member, which fails with 438 where it is read).
//
// A recordset read forward is read ahead: its rows cross in batches and the
// page's reads of them (rs.EOF, rs.MoveNext(), rs("x"), rs.Fields("x").Value)
// are answered in the engine; any other call first puts the recordset back on
// the row the page reached. A page sees the same as without (setReadAhead).
// For that a recordset, its Fields and a Field are each a function over the
// proxy that answers the rest, with those members as its own properties from
// the first read of one of them. Its first reads go to the recordset itself:
// a statement read once or twice makes nothing to read ahead with.
//
// The objects are held until release(): a proxy kept beyond that fails with 91
// when used, and never reaches an object given out later.
class ScriptBridge : public QObject {
    Q_OBJECT
public:
    // How many items of a list pass between two looks at whether the page is being stopped.
    static constexpr std::size_t InterruptCheckInterval = 1024;

    explicit ScriptBridge(QJSEngine& engine);

    // The script form of an object; null for no object.
    QJSValue wrap(const DispatchPtr& object);
    QJSValue toScript(const Variant& value);
    // The global function ref.
    QJSValue refFunction() const { return ref_; }

    // Drops every object handed out so far.
    void release();
    // Whether recordsets are read ahead (by default they are); without, they
    // and their parts are proxies as every other object is.
    void setReadAhead(bool on);
    // The memory of the page running now, looked at after each of its calls
    // into the server; null between pages.
    void setMemory(PageMemory* memory) { memory_ = memory; }
    // How many rows were read ahead so far.
    std::size_t rowsReadAhead() const { return rowsReadAhead_; }
    // How many objects are handed out and held.
    std::size_t heldObjects() const { return objects_.size(); }

    // What reading obj.Name gives, for the script side to keep per class
    // with the member's RowCursor::Role (describe: use + 4 * role).
    enum class MemberUse { Undeclared = 0, Value = 1, Callable = 2, Absent = 3, NoObject = -1 };

    // Called by the script side: the first `count` arguments of the list in,
    // each plain or tagged, and the call's value out, or a failure carrying
    // its number and description. What the callee left in a by-reference
    // argument replaces that argument in the list.
    Q_INVOKABLE QJSValue invoke(double handle, const QString& member, int kind, QJSValue arguments, int count);
    Q_INVOKABLE int describe(double handle, const QString& member) const;
    Q_INVOKABLE QString typeName(double handle) const;
    // The names of the object's members as its class spells them; none for no object.
    Q_INVOKABLE QStringList memberNames(double handle) const;
    // The rows of a row cursor from its current one, for the script side to
    // answer reads of them (RowBatch); null when its reads are not plain now.
    Q_INVOKABLE QJSValue rowsAhead(double handle, int count);
    Q_INVOKABLE void moveToRow(double handle, int position);

private:
    QJSValue failure(int number, const QString& description);
    void lookAtMemory();
    static MemberUse useOf(const Dispatch& object, const QString& member);
    bool decode(const QJSValue& tagged, Variant& out, bool& byReference);
    bool decodeValue(const QJSValue& tagged, Variant& out);
    bool decodeItem(const QJSValue& item, Variant& out);
    bool decodeItems(const QJSValue& items, std::vector<Variant>& out);
    Variant fromPlain(const QJSValue& value) const;
    QJSValue arrayToScript(const VariantArray& array);
    QJSValue rowsToScript(const RowCursor::Rows& rows);
    double cursorHandleOf(const DispatchPtr& object, qint64 handle);

    struct Held {
        DispatchPtr object;
        QJSValue proxy;
    };

    QJSEngine& engine_;
    QJSValue wrap_;
    QJSValue matrix_;
    QJSValue ref_;
    QJSValue encodeItem_;
    QJSValue failed_;
    QJSValue forget_;
    QJSValue setReadAhead_;
    std::unordered_map<qint64, Held> objects_;
    std::unordered_map<const Dispatch*, qint64> handles_;
    qint64 nextHandle_ = 1;
    std::size_t rowsReadAhead_ = 0;
    PageMemory* memory_ = nullptr;
    LocalDateCache dates_;
    RowBatch batch_{engine_, dates_, [this](const Variant& value) { return toScript(value); }};
};

} // namespace ov
