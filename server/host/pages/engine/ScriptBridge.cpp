/*
 * Carries calls and values between a page's scripts and automation objects. Scripts name an object
 * by a numeric handle, which wrap gives out with the proxy and the other entry points look up in
 * objects_. A call arrives at invoke, which decodes the arguments into Variants, calls the object,
 * has the page's memory looked at, and sends by-reference arguments and the result back through
 * toScript. objects_ and handles_ are filled together in wrap and emptied together in release,
 * while nextHandle_ only rises, so an old handle finds nothing instead of a newer object.
 */
#include "server/host/pages/engine/ScriptBridge.h"

#include "common/automation/RowCursorPart.h"
#include "server/host/pages/engine/PageMemory.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// The first element of a tagged value, with the content after it: [Matrix, bounds, items], or
// [tag, content] for the others. The script side writes the same numbers, so both must change
// together.
enum Tag { Plain = 0, Object = 1, List = 2, Matrix = 3, ByReference = 4 };

QString glueSource()
{
    QFile file(u":/pages/ScriptBridge.js"_s);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Scripts have one number type, so the value picks the kind: 3.0 becomes the 32-bit integer 3,
// while 2.5, 3000000000 and NaN (which never equals itself) stay doubles.
Variant numberVariant(double number)
{
    if (std::trunc(number) == number && number >= std::numeric_limits<std::int32_t>::min()
        && number <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<std::int32_t>(number));
    return Variant(number);
}

// An invalid date (new Date(NaN), one past the script's range) is its time
// value, NaN, which no field or argument takes, rather than day 0.
Variant dateVariant(const QJSValue& value)
{
    const QDateTime at = value.toDateTime();
    if (!at.isValid())
        return Variant(std::numeric_limits<double>::quiet_NaN());
    return Variant(AutomationDate::fromDateTime(at.toLocalTime()));
}

} // namespace

ScriptBridge::ScriptBridge(QJSEngine& engine) : engine_(engine)
{
    // The script evaluates to a function that takes this object and returns the glue functions
    // kept below.
    const QJSValue factory = engine_.evaluate(glueSource(), u"bridge"_s);
    const QJSValue glue = factory.call({engine_.newQObject(this)});
    wrap_ = glue.property(u"wrap"_s);
    matrix_ = glue.property(u"matrix"_s);
    ref_ = glue.property(u"ref"_s);
    encodeItem_ = glue.property(u"encodeItem"_s);
    failed_ = glue.property(u"failed"_s);
    forget_ = glue.property(u"forget"_s);
    setReadAhead_ = glue.property(u"setReadAhead"_s);
    // The engine must not take this object over: the page engine owns it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

QJSValue ScriptBridge::wrap(const DispatchPtr& object)
{
    if (!object)
        return QJSValue(QJSValue::NullValue);
    // The lookup goes by address, which is sound because Held keeps the object for as long as its
    // address is a key here.
    if (const auto known = handles_.find(object.get()); known != handles_.end())
        return objects_.at(known->second).proxy;
    // This may wrap the owning cursor first, which takes a number itself, so this object's own is
    // drawn only afterwards. With nextHandle_ at 5, a part of an unwrapped cursor gets 6 and the
    // cursor 5. The 5 passed in is returned only when the object is its own cursor, and then
    // nothing was wrapped in between.
    const double cursor = cursorHandleOf(object, nextHandle_);
    // The cast cannot fail here: a handle of 0 or more means cursorHandleOf already found the
    // object to be a RowCursorPart.
    const int column = cursor < 0 ? -1 : dynamic_cast<RowCursorPart&>(*object).cursorColumn();
    const qint64 handle = nextHandle_++;
    // Held before the script side makes its form: it asks the object's members then.
    Held& held = objects_.emplace(handle, Held{object, QJSValue()}).first->second;
    handles_.emplace(object.get(), handle);
    // `held` stays valid even if this call wraps further objects, as inserting into an
    // unordered_map does not move its elements.
    held.proxy = wrap_.call({QJSValue(double(handle)), QJSValue(object->typeName()), QJSValue(cursor), QJSValue(column)});
    return held.proxy;
}

// The handle of the row cursor the object is or belongs to (wrapped first),
// `handle` for the object itself; -1 for none.
double ScriptBridge::cursorHandleOf(const DispatchPtr& object, qint64 handle)
{
    auto* part = dynamic_cast<RowCursorPart*>(object.get());
    if (!part)
        return -1;
    const DispatchPtr owner = part->cursorObject();
    if (!owner || !dynamic_cast<RowCursor*>(owner.get()))
        return -1;
    if (owner == object)
        return double(handle);
    // Puts the owner into handles_, or finds it there, so that the at() below succeeds.
    wrap(owner);
    return double(handles_.at(owner.get()));
}

void ScriptBridge::release()
{
    forget_.call();
    objects_.clear();
    handles_.clear();
    // Between pages: the next page's dates follow the zone the system has then.
    dates_.forgetIfZoneChanged();
}

void ScriptBridge::setReadAhead(bool on)
{
    setReadAhead_.call({QJSValue(on)});
}

QJSValue ScriptBridge::toScript(const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Missing:
        return QJSValue(QJSValue::UndefinedValue);
    case Variant::Type::Null:
        return QJSValue(QJSValue::NullValue);
    case Variant::Type::Boolean:
        return QJSValue(value.asBool());
    case Variant::Type::Integer:
        return QJSValue(int(value.asInteger()));
    case Variant::Type::Long:
        return QJSValue(int(value.asLong()));
    case Variant::Type::Single:
        return QJSValue(double(value.asSingle()));
    case Variant::Type::Double:
        return QJSValue(value.asDouble());
    case Variant::Type::Currency:
        return QJSValue(value.asCurrency().toDouble());
    case Variant::Type::Date:
        // UTC here only labels the instant: a script Date keeps the milliseconds, and the cache
        // has already allowed for the local zone.
        if (const auto instant = dates_.msecsSinceEpoch(value.asDate()))
            return engine_.toScriptValue(QDateTime::fromMSecsSinceEpoch(*instant, Qt::UTC));
        // A date the cache cannot convert still crosses, by Qt's own conversion. RowBatch refuses
        // such a date instead.
        return engine_.toScriptValue(value.asDate().toDateTime());
    case Variant::Type::String:
        return QJSValue(value.asString());
    case Variant::Type::Object:
        return wrap(value.asObject());
    case Variant::Type::Array:
        return arrayToScript(value.asArray());
    }
    return QJSValue(QJSValue::UndefinedValue);
}

QJSValue ScriptBridge::arrayToScript(const VariantArray& array)
{
    const auto& elements = array.elements();
    QJSValue items = engine_.newArray(uint(elements.size()));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Looked at for items 0, 1024, 2048 and so on, so a page already being stopped converts
        // nothing.
        if (i % InterruptCheckInterval == 0 && engine_.isInterrupted())
            break; // the page is being stopped: what it gets no longer matters
        items.setProperty(quint32(i), toScript(elements[i]));
    }
    // Only two dimensions get the matrix form; an array of any other number crosses as a flat
    // list.
    if (array.dimensions() != 2)
        return items;
    // Lower bound, then upper, for each dimension: the layout decode reads back for a Matrix. The
    // items stay in the order the array stores them, in both directions.
    QJSValue bounds = engine_.newArray(2);
    for (int d = 0; d < 2; ++d) {
        QJSValue pair = engine_.newArray(2);
        pair.setProperty(0, array.bounds()[d].lower);
        pair.setProperty(1, array.bounds()[d].upper);
        bounds.setProperty(quint32(d), pair);
    }
    return matrix_.call({bounds, items});
}

Variant ScriptBridge::fromPlain(const QJSValue& value) const
{
    if (value.isUndefined())
        return Variant();
    if (value.isNull())
        return Variant::null();
    if (value.isBool())
        return Variant(value.toBool());
    if (value.isNumber())
        return numberVariant(value.toNumber());
    if (value.isDate())
        return dateVariant(value);
    // Strings end here, and so does whatever matched no test above, as its text.
    return Variant(value.toString());
}

bool ScriptBridge::decodeItem(const QJSValue& item, Variant& out)
{
    if (item.isNumber()) { // the common case of long lists (bytes)
        out = numberVariant(item.toNumber());
        return true;
    }
    // An object or a nested list goes back to the script side to be tagged, then through
    // decodeValue, so lists nest to any depth. A date is an object to the engine as well, but a
    // plain value here, hence the exception.
    if (item.isObject() && !item.isDate())
        return decodeValue(encodeItem_.call({item}), out);
    out = fromPlain(item);
    return true;
}

bool ScriptBridge::decodeItems(const QJSValue& items, std::vector<Variant>& out)
{
    // The caller sizes `out`, and that size, not the script list's length, sets how many items are
    // read. A missing item reads as undefined and becomes Empty.
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A long list must not outlast the page's time: this loop is where it
        // would otherwise go unwatched.
        if (i % InterruptCheckInterval == 0 && engine_.isInterrupted())
            return false;
        // One item that cannot be decoded fails the whole list, and invoke then reports a type
        // mismatch for the argument.
        if (!decodeItem(items.property(quint32(i)), out[i]))
            return false;
    }
    return true;
}

// Refuses a by-reference holder, so ref() counts only as an argument itself: ref(ref(v)) and a
// list containing ref(v) both fail.
bool ScriptBridge::decodeValue(const QJSValue& tagged, Variant& out)
{
    bool byReference = false;
    return decode(tagged, out, byReference) && !byReference;
}

bool ScriptBridge::decode(const QJSValue& tagged, Variant& out, bool& byReference)
{
    switch (tagged.property(0).toInt()) {
    case Plain:
        out = fromPlain(tagged.property(1));
        return true;
    case Object: {
        // The handle may be from before a release; it then fails the decoding instead of passing
        // no object to the callee.
        const auto found = objects_.find(qint64(tagged.property(1).toNumber()));
        out = found != objects_.end() ? Variant(found->second.object) : Variant(DispatchPtr());
        return found != objects_.end();
    }
    case List: {
        const QJSValue items = tagged.property(1);
        const int count = items.property(u"length"_s).toInt();
        // A length below zero counts as an empty list.
        std::vector<Variant> list(std::size_t(std::max(count, 0)));
        if (!decodeItems(items, list))
            return false;
        out = Variant(VariantArray::fromList(std::move(list)));
        return true;
    }
    case Matrix: {
        const QJSValue bounds = tagged.property(1);
        // `side` 0 is the lower bound and 1 the upper, so bound(1, 0) is the lower bound of the
        // second dimension.
        auto bound = [&](int d, int side) { return bounds.property(quint32(d)).property(quint32(side)).toInt(); };
        VariantArray array = VariantArray::twoDimensional(bound(0, 0), bound(0, 1), bound(1, 0), bound(1, 1));
        if (!decodeItems(tagged.property(2), array.elements()))
            return false;
        out = Variant(std::move(array));
        return true;
    }
    case ByReference:
        // Tells invoke to write this argument back after the call.
        byReference = true;
        return decodeValue(tagged.property(1), out);
    default:
        return false;
    }
}

// The failure is an ordinary return value made by the script side's `failed`; nothing is thrown
// from here.
QJSValue ScriptBridge::failure(int number, const QString& description)
{
    return failed_.call({QJSValue(number), QJSValue(description)});
}

// Nothing reaches the object unless its handle is known and all arguments decode, so each failure
// before the call leaves the object's state as it was.
QJSValue ScriptBridge::invoke(double handle, const QString& member, int kind, QJSValue arguments, int count)
{
    const auto found = objects_.find(qint64(handle));
    if (found == objects_.end())
        return failure(DispatchErrors::ObjectNotSet, u"Object variable or With block variable not set"_s);
    // A copy of the pointer, not a reference into objects_: the object lasts through the call
    // whatever happens to its entry meanwhile.
    const DispatchPtr object = found->second.object;

    // obj.Name of a property that needs arguments is the member to call, as
    // obj.Name(a) calls it; read without them it would give a value for a missing key.
    if (static_cast<CallKind>(kind) == CallKind::PropertyGet && count <= 0)
        if (const auto form = object->memberForm(member, CallKind::PropertyGet); form && form->required() > 0)
            return failure(DispatchErrors::ArgumentNotOptional, u"Argument not optional"_s);
    Arguments args(std::size_t(std::max(count, 0)));
    std::vector<bool> byReference(args.size(), false);
    for (int i = 0; i < count; ++i) {
        const QJSValue argument = arguments.property(quint32(i));
        // Anything but a plain value comes tagged (the script side's encode).
        if (!argument.isObject() || argument.isDate()) {
            args[std::size_t(i)] = fromPlain(argument);
            continue;
        }
        bool reference = false;
        if (!decode(argument, args[std::size_t(i)], reference))
            return failure(DispatchErrors::TypeMismatch, u"Type mismatch"_s);
        byReference[std::size_t(i)] = reference;
    }

    const DispatchResult result = object->invoke(member, static_cast<CallKind>(kind), args);
    // Comes before the result is judged, so that a failed call's memory counts too.
    lookAtMemory();
    if (!result.ok())
        return failure(result.error().code, result.error().description);

    // Reached only when the call succeeded: after a failure the script's list still holds what was
    // passed in.
    for (std::size_t i = 0; i < args.size(); ++i)
        if (byReference[i])
            arguments.setProperty(quint32(i), toScript(args[i]));
    return toScript(result.value());
}

int ScriptBridge::describe(double handle, const QString& member) const
{
    const auto found = objects_.find(qint64(handle));
    if (found == objects_.end())
        return int(MemberUse::NoObject);
    const Dispatch& object = *found->second.object;
    const auto* part = dynamic_cast<const RowCursorPart*>(&object);
    const int role = part ? int(part->cursorRole(member)) : 0;
    // Two answers in one number: Callable (2) with role 1 gives 6, which splits again as 6 % 4 and
    // 6 / 4. This holds while the uses stay within 0 to 3; NoObject, -1, is returned above without
    // a role.
    return int(useOf(object, member)) + 4 * role;
}

ScriptBridge::MemberUse ScriptBridge::useOf(const Dispatch& object, const QString& member)
{
    // The property form is asked first, so a name that is both a property and a method is judged
    // as a property.
    if (const auto form = object.memberForm(member, CallKind::PropertyGet))
        return form->required() == 0 ? MemberUse::Value : MemberUse::Callable;
    if (object.memberForm(member, CallKind::Method))
        return MemberUse::Callable;
    // Absent needs proof: a class that lists no names, or lists this one without a form, gives
    // Undeclared. Case does not matter.
    const QStringList names = object.memberNames();
    if (!names.isEmpty() && !names.contains(member, Qt::CaseInsensitive))
        return MemberUse::Absent;
    return MemberUse::Undeclared;
}

QJSValue ScriptBridge::rowsAhead(double handle, int count)
{
    const auto found = objects_.find(qint64(handle));
    auto* cursor = found != objects_.end() ? dynamic_cast<RowCursor*>(found->second.object.get()) : nullptr;
    // An unknown handle and an object that is no cursor both end as null, like a cursor with no
    // rows to give.
    const auto rows = cursor ? cursor->rowsAhead(count) : std::nullopt;
    // Looked at even when no rows came, since the attempt itself may have taken memory.
    lookAtMemory();
    if (!rows || rows->positions.empty())
        return QJSValue(QJSValue::NullValue);
    return rowsToScript(*rows);
}

// The page's memory is looked at after each of its calls into the server,
// the one place its engine may be asked while the page runs.
void ScriptBridge::lookAtMemory()
{
    if (memory_)
        memory_->look();
}

QJSValue ScriptBridge::rowsToScript(const RowCursor::Rows& rows)
{
    std::size_t taken = 0;
    QJSValue batch = batch_.toScript(rows, taken);
    // Counts the rows handed out, not those the cursor read: if the 40th of 100 is refused, 39 are
    // added.
    rowsReadAhead_ += taken;
    return batch;
}

QStringList ScriptBridge::memberNames(double handle) const
{
    const auto found = objects_.find(qint64(handle));
    return found != objects_.end() ? found->second.object->memberNames() : QStringList();
}

void ScriptBridge::moveToRow(double handle, int position)
{
    const auto found = objects_.find(qint64(handle));
    // Does nothing for an unknown handle or an object that is no cursor; the script is not told.
    if (auto* cursor = found != objects_.end() ? dynamic_cast<RowCursor*>(found->second.object.get()) : nullptr)
        cursor->moveToRow(position);
}

QString ScriptBridge::typeName(double handle) const
{
    const auto found = objects_.find(qint64(handle));
    // An unknown handle gives a name rather than a failure, unlike invoke.
    return found != objects_.end() ? found->second.object->typeName() : u"Nothing"_s;
}

} // namespace ov
