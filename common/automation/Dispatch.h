#pragma once

#include "common/automation/Failure.h"
#include "common/automation/MemberForm.h"
#include "common/automation/Variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace ov {

class LaterAnswer;

// What a late-bound call asks for. A script's "obj.Name" or "obj.Name(1)" may be
// either a method or a property read, so callers usually ask for both.
enum class CallKind : unsigned {
    Method = 1,
    PropertyGet = 2,
    PropertyLet = 4,
    PropertySet = 8,
    MethodOrGet = Method | PropertyGet,
};

constexpr bool overlaps(CallKind a, CallKind b)
{
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

// Automation error numbers that the dispatch layer itself reports.
namespace DispatchErrors {
constexpr int InvalidProcedureCall = 5;    // an argument is out of range
constexpr int Overflow = 6;
constexpr int PermissionDenied = 70;
constexpr int TypeMismatch = 13;
constexpr int ObjectNotSet = 91;            // a call through an object reference that is Nothing
constexpr int ObjectRequired = 424;
constexpr int UnknownMember = 438;         // "Object doesn't support this property or method"
constexpr int AutomationError = 440;
constexpr int ArgumentNotOptional = 449;  // a required argument was left out
constexpr int WrongArgumentCount = 450;
} // namespace DispatchErrors

// The result of a late-bound call: a value, or the error that replaced it.
class DispatchResult {
public:
    DispatchResult() = default;
    DispatchResult(Variant value) : value_(std::move(value)) {}
    static DispatchResult failure(int code, const QString& description, const QString& source = {});
    // A fallible call's failure handed to a late-bound caller: number, source and text unchanged.
    static DispatchResult failure(Failure error);
    // A call whose work goes on after it returned: the answer is `answer`
    // once settled (LaterAnswer); until then value and error say nothing.
    static DispatchResult later(std::shared_ptr<LaterAnswer> answer);

    bool ok() const { return !failed_; }
    const Variant& value() const { return value_; }
    const Failure& error() const { return error_; }
    // Set only for a call answered later.
    const std::shared_ptr<LaterAnswer>& laterAnswer() const { return later_; }

private:
    Variant value_;
    Failure error_;
    bool failed_ = false;
    std::shared_ptr<LaterAnswer> later_;
};

// The arguments of a call in the caller's order. The callee may write into any
// of them; callers that passed variables by reference read them back afterwards.
// Property let and set carry the new value as the last argument.
using Arguments = std::vector<Variant>;

// The argument at a position, or Missing when the caller gave fewer.
const Variant& argumentAt(const Arguments& args, std::size_t index);

// An object whose members are called by name, without regard to case. The empty
// name stands for the default member; "_NewEnum" returns the items of a
// collection as a one-dimensional array.
class Dispatch : public std::enable_shared_from_this<Dispatch> {
public:
    virtual ~Dispatch() = default;

    virtual QString typeName() const = 0;
    // Never throws: a failure comes back as an error result.
    virtual DispatchResult invoke(const QString& member, CallKind kind, Arguments& args) = 0;
    virtual QStringList memberNames() const = 0;
    // The form of the member a call of that kind reaches (the empty name: the
    // default member); none when there is no such member or its form is not declared.
    virtual std::optional<MemberForm> memberForm(const QString&, CallKind) const { return std::nullopt; }

    // Conveniences for in-process callers.
    DispatchResult call(const QString& member, Arguments args = {});
    DispatchResult get(const QString& member, Arguments args = {});
    DispatchResult let(const QString& member, Variant value);
    DispatchResult setObject(const QString& member, DispatchPtr object);
};

inline constexpr const char* EnumeratorMember = "_NewEnum";

} // namespace ov
