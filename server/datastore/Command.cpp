/*
 * Runs one SQL statement with named parameters on a connection. setParameter compiles the text if
 * its names are not known yet, converts the value to the parameter's type and stores it under the
 * lower-case name; prepareBound then binds the stored values and execute steps the statement to
 * its end. Values and refusals outlast a run, so a command can run again with some of them
 * changed. Failures land in error_, and members() offers the same operations by name to automation
 * callers.
 */
#include "server/datastore/Command.h"

#include "common/automation/Conversions.h"
#include "server/datastore/CommandParameters.h"
#include "server/datastore/Recordset.h"
#include "server/datastore/StoredValue.h"

#include <sqlite3.h>

#include <algorithm>

namespace ov {

namespace {

const QString Source = QStringLiteral("Orvane.Command");

// The value in the form the binding type gives it; nullopt when it cannot.
std::optional<Variant> convertedAs(ParameterType type, const Variant& value);

std::optional<Variant> convert(ParameterType type, const Variant& value)
{
    std::optional<Variant> converted = convertedAs(type, value);
    // A number converted into a date may still fall beyond its range.
    if (converted && StoredValues::beyondRange(*converted))
        return std::nullopt;
    return converted;
}

std::optional<Variant> convertedAs(ParameterType type, const Variant& value)
{
    // Null passes for every type, ahead of the range check and the conversion.
    if (value.isNull())
        return Variant::null();
    // NaN, an infinity or a date beyond the years 100 to 9999 is no value of any column.
    if (StoredValues::beyondRange(value))
        return std::nullopt;
    const auto wrap = [](const auto& converted) -> std::optional<Variant> {
        return converted ? std::optional<Variant>(Variant(*converted)) : std::nullopt;
    };
    switch (type) {
    case ParameterType::Text: return wrap(toText(value));
    case ParameterType::Long: return wrap(toLong(value));
    case ParameterType::Integer: return wrap(toInteger(value));
    case ParameterType::Double: return wrap(toDouble(value));
    case ParameterType::Currency: return wrap(toCurrency(value));
    case ParameterType::Date: return wrap(toDate(value));
    case ParameterType::Boolean: return wrap(toBoolean(value));
    case ParameterType::Variant:
        // The value is kept as it came; fromVariant is asked only whether the store has a form for
        // it.
        return StoredValues::fromVariant(value) ? std::optional<Variant>(value) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// The text is not compiled here, so a mistake in it first shows when a parameter is set or the
// command runs.
CommandPtr Command::create(ConnectionPtr connection, const QString& text)
{
    CommandPtr command(new Command());
    command->connection_ = std::move(connection);
    command->text_ = text;
    return command;
}

void Command::setText(const QString& text)
{
    text_ = text;
    // Everything derived from the old text goes. values_ and declaredKinds_ stay, so a parameter
    // of the same name in the new text takes the value given before.
    refusals_.clear();
    namesKnown_ = false;
    parameters_.reset();
    compiled_.reset();
}

void Command::setConnection(ConnectionPtr connection)
{
    connection_ = std::move(connection);
    // The names depend on the text alone and stay known; only the statement belongs to the old
    // connection.
    compiled_.reset();
}

bool Command::fail(int code, const QString& description)
{
    error_ = {code, Source, description};
    return false;
}

StatementHandle Command::compile()
{
    if (!connection_) {
        fail(StoreErrors::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
        return nullptr;
    }
    if (!connection_->isOpen()) {
        error_ = connection_->engineError(Source);
        return nullptr;
    }
    StatementCache::Compiled compiled = connection_->prepare(text_);
    if (compiled.resultCode != SQLITE_OK) {
        error_ = connection_->engineError(Source);
        return nullptr;
    }
    // SQLite reports success without a statement for a text that is blank or only a comment, so
    // this is checked apart from the result code.
    if (!compiled.statement) {
        fail(StoreErrors::NotAllowedInContext, QStringLiteral("The command text holds no statement."));
        return nullptr;
    }
    if (compiled.moreThanOne) {
        fail(StoreErrors::NotAllowedInContext, QStringLiteral("The command text holds more than one statement."));
        return nullptr;
    }
    StatementHandle statement = std::move(compiled.statement);
    // Set only once every check has passed, so callers may use parameters_ when they hold a
    // statement.
    parameters_ = compiled.parameters;
    return statement;
}

QStringList Command::parameterNames()
{
    if (namesKnown_)
        return parameters_->names;
    StatementHandle statement = compile();
    if (!statement)
        return {};
    namesKnown_ = true;
    compiled_ = std::move(statement); // the run that follows binds this one
    return parameters_->names;
}

QString Command::lowerNameOf(const QString& name) const
{
    // Callers nearly always spell a name as the text does: one look-up then.
    const auto spelled = parameters_->lowerBySpelling.constFind(name);
    return spelled != parameters_->lowerBySpelling.cend() ? *spelled : name.toLower();
}

bool Command::setParameter(const QString& name, ParameterType type, const Variant& value)
{
    // Called for its effect, which is to fill parameters_. The returned list cannot show a
    // failure, as a statement without parameters gives an empty one too, so namesKnown_ is tested.
    parameterNames();
    if (!namesKnown_)
        return false; // the text does not compile; error_ says why
    const QString key = lowerNameOf(name);
    if (!parameters_->lowerNames.contains(key))
        return fail(StoreErrors::ItemNotFound, QStringLiteral("The statement has no parameter '%1'.").arg(name));
    const auto converted = convert(type, value);
    if (!converted) {
        // The run reports this, not a value that seems never given.
        values_.remove(key);
        refusals_.insert(key, refusal(name, type, value));
        return fail(refusals_.value(key).code, refusals_.value(key).description);
    }
    // A good value lifts an earlier refusal; with the removal above, setting a name leaves it
    // either a value or a refusal, not both.
    refusals_.remove(key);
    values_.insert(key, *converted);
    return true;
}

// A number too large for the parameter's type is out of range; anything else
// the type cannot read is a mismatch.
Failure Command::refusal(const QString& name, ParameterType type, const Variant& value)
{
    const bool numeric = type == ParameterType::Long || type == ParameterType::Integer
                         || type == ParameterType::Currency;
    if ((numeric && toDouble(value)) || StoredValues::beyondRange(value))
        return {StoreErrors::Overflow, Source,
                QStringLiteral("The value %1 is out of range for the parameter '%2'.").arg(textOf(value), name)};
    return {StoreErrors::TypeMismatch, Source,
            QStringLiteral("Parameter '%1' cannot take the value \"%2\".").arg(name, textOf(value))};
}

QString Command::spelling(const QString& lowerName) const
{
    for (const QString& name : parameters_->names)
        if (name.toLower() == lowerName)
            return name;
    return lowerName;
}

bool Command::setParameters(std::initializer_list<Parameter> parameters)
{
    return setParameters(std::span<const Parameter>(parameters.begin(), parameters.size()));
}

bool Command::setParameters(std::span<const Parameter> parameters)
{
    bool ok = true;
    // setParameter stands before ok, so the remaining parameters are still set after a failure;
    // error_ then describes the last failure.
    for (const Parameter& p : parameters)
        ok = setParameter(p.name, p.type, p.value) && ok;
    return ok;
}

Variant Command::parameterValue(const QString& name) const
{
    // The name is not checked against the text: one without a value gives a default Variant.
    return values_.value(name.toLower());
}

void Command::declareColumn(const QString& column, ColumnKind kind)
{
    declaredKinds_.insert(column.toLower(), kind);
}

std::optional<ColumnKind> Command::declaredColumnKind(const QString& column) const
{
    const auto it = declaredKinds_.constFind(column.toLower());
    return it == declaredKinds_.cend() ? std::nullopt : std::optional<ColumnKind>(*it);
}

StatementHandle Command::prepareBound()
{
    // This also wipes the error of an earlier setParameter; refusals_ brings it back below if that
    // parameter still has no good value.
    error_.clear();
    // A statement compiled for the names is used only on the connection it was
    // compiled on (a closed one keeps its handle alive while the statement lives).
    StatementHandle statement = std::move(compiled_);
    // The move empties compiled_, so the statement kept by parameterNames serves one run and later
    // runs call compile again.
    if (!statement || !connection_ || sqlite3_db_handle(statement.get()) != connection_->handle())
        statement = compile();
    if (!statement)
        return nullptr;
    const std::vector<QString>& names = parameters_->lowerByIndex;
    // SQLite numbers parameters from 1, so names[0] is bound as parameter 1. A name used twice in
    // the text is one parameter with one number.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A bare ? has no name under which a value could be stored.
        if (names[i].isEmpty()) {
            fail(StoreErrors::MissingParameterValue, QStringLiteral("Parameters must be named."));
            return nullptr;
        }
        const auto it = values_.constFind(names[i]);
        if (const auto refused = refusals_.constFind(names[i]); it == values_.cend() && refused != refusals_.cend()) {
            error_ = *refused;
            return nullptr;
        }
        if (it == values_.cend()) {
            fail(StoreErrors::MissingParameterValue,
                 QStringLiteral("No value given for the parameter '%1'.").arg(spelling(names[i])));
            return nullptr;
        }
        // A value without a stored form takes the same way out as a failed bind, with
        // SQLITE_MISMATCH as its code.
        const auto stored = StoredValues::fromVariant(*it);
        const int rc = stored ? StoredValues::bind(statement.get(), static_cast<int>(i) + 1, *stored) : SQLITE_MISMATCH;
        if (rc != SQLITE_OK) {
            fail(rc, QStringLiteral("Parameter '%1' could not be bound.").arg(spelling(names[i])));
            return nullptr;
        }
    }
    return statement;
}

bool Command::execute()
{
    StatementHandle statement = prepareBound();
    if (!statement)
        return false;
    sqlite3_stmt* raw = statement.get();
    const int rc = connection_->runSteps(raw, [raw] {
        int last;
        // Rows the statement returns are dropped. The loop ends at the first other code, which is
        // SQLITE_DONE on success.
        while ((last = sqlite3_step(raw)) == SQLITE_ROW) {
        }
        return last;
    });
    if (rc != SQLITE_DONE) {
        error_ = connection_->engineError(Source);
        return false;
    }
    return true;
}

const MemberTable<Command>& Command::members()
{
    const auto failed = [](const Command& c) {
        return DispatchResult::failure(c.error_);
    };
    // Built at the first call and shared by all commands, so the handlers take the object as an
    // argument.
    static const MemberTable<Command> table = MemberTable<Command>(QStringLiteral("Command"))
        .get(QStringLiteral("CommandText"), [](Command& c) { return c.text_; })
        .let(QStringLiteral("CommandText"), &Command::setText)
        .get(QStringLiteral("ActiveConnection"), [](Command& c) {
            return c.connection_ ? Variant(DispatchPtr(c.connection_)) : Variant::null();
        })
        .set(QStringLiteral("ActiveConnection"), &Command::setConnection)
        // Parameter(name) = value: the value is bound as it comes.
        .get(QStringLiteral("Parameter"), &Command::parameterValue)
        .let(QStringLiteral("Parameter"), [failed](Command& c, const QString& name, const Variant& value) {
            return c.setParameter(name, ParameterType::Variant, value) ? DispatchResult() : failed(c);
        })
        // cmd.Parameters is the collection; cmd.Parameters("name") one parameter.
        .get(QStringLiteral("Parameters"),
             [](Command& c, const Variant& nameOrIndex) {
                 // shared_from_this needs a shared pointer to own the command already, which holds
                 // for those made by create.
                 auto parameters = std::make_shared<CommandParameters>(std::static_pointer_cast<Command>(c.shared_from_this()));
                 if (nameOrIndex.isMissing())
                     return DispatchResult(Variant(DispatchPtr(parameters)));
                 return parameters->item(nameOrIndex);
             },
             defaults(Variant::missing()))
        .method(QStringLiteral("Execute"), [](Command& c) -> Expected<void> {
            if (c.execute())
                return {};
            return Unexpected(c.error_);
        });
    return table;
}

} // namespace ov
