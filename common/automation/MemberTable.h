#pragma once

#include "common/automation/Dispatch.h"
#include "common/automation/MemberBinding.h"

#include <exception>
#include <functional>
#include <optional>
#include <unordered_map>

namespace ov {

// The one declaration of a class's late-bound members. The local object
// protocol, the page scripts and in-process callers all go through it.
template <class T>
class MemberTable {
public:
    using Handler = std::function<DispatchResult(T&, Arguments&)>;
    using Enumerator = std::function<std::vector<Variant>(T&)>;

    explicit MemberTable(QString typeName) : typeName_(std::move(typeName)) {}

    // Each member is given either as a Handler over the raw arguments or as a
    // C++ member function or callable whose typed parameters the binder reads
    // (MemberBinding.h), with the defaults of its trailing optional parameters.
    // A handler over the raw arguments reads what it is given: its form is
    // not declared.
    template <class Call, class... D>
    MemberTable& method(const QString& name, Call call, Defaults<D...> optional = {})
    {
        return bind(name, CallKind::Method, std::move(call), std::move(optional));
    }
    template <class Call, class... D>
    MemberTable& get(const QString& name, Call call, Defaults<D...> optional = {})
    {
        return bind(name, CallKind::PropertyGet, std::move(call), std::move(optional));
    }
    // A property write: the new value is the last argument.
    template <class Call, class... D>
    MemberTable& let(const QString& name, Call call, Defaults<D...> optional = {})
    {
        return bind(name, CallKind::PropertyLet, std::move(call), std::move(optional));
    }
    template <class Call, class... D>
    MemberTable& set(const QString& name, Call call, Defaults<D...> optional = {})
    {
        return bind(name, CallKind::PropertySet, std::move(call), std::move(optional));
    }

    // The members of an object that T holds and exposes (a part of T). target
    // gives the part, or null while it is not there; a call then fails with
    // error 91 and nothing runs.
    template <class Part>
    class PartMembers {
    public:
        PartMembers(MemberTable& table, std::function<Part*(T&)> target)
            : table_(table), target_(std::move(target))
        {
        }
        template <class Call, class... D>
        PartMembers& method(const QString& name, Call call, Defaults<D...> optional = {})
        {
            return bind(name, CallKind::Method, std::move(call), std::move(optional));
        }
        template <class Call, class... D>
        PartMembers& get(const QString& name, Call call, Defaults<D...> optional = {})
        {
            return bind(name, CallKind::PropertyGet, std::move(call), std::move(optional));
        }
        template <class Call, class... D>
        PartMembers& let(const QString& name, Call call, Defaults<D...> optional = {})
        {
            return bind(name, CallKind::PropertyLet, std::move(call), std::move(optional));
        }

    private:
        template <class Call, class... D>
        PartMembers& bind(const QString& name, CallKind kind, Call call, Defaults<D...> optional)
        {
            const MemberForm form = formOf<Call>(optional);
            table_.add(name, kind, onPart(name, bindMember(std::move(call), table_.source(name), std::move(optional))),
                       form);
            return *this;
        }

        Handler onPart(const QString& name, std::function<DispatchResult(Part&, Arguments&)> bound) const
        {
            return [target = target_, bound = std::move(bound), source = table_.source(name)](T& self,
                                                                                             Arguments& args) {
                Part* part = target(self);
                if (!part)
                    return DispatchResult::failure(DispatchErrors::ObjectNotSet,
                                                   QStringLiteral("Object variable or With block variable not set"),
                                                   source);
                return bound(*part, args);
            };
        }

        MemberTable& table_;
        std::function<Part*(T&)> target_;
    };

    template <class Part>
    PartMembers<Part> part(std::function<Part*(T&)> target)
    {
        return PartMembers<Part>(*this, std::move(target));
    }

    // How errors name a member: "Type.Member".
    QString source(const QString& name) const { return typeName_ + u'.' + name; }

    // The member that a call with an empty name reaches (obj(x) in a script).
    MemberTable& defaultMember(const QString& name)
    {
        defaultName_ = name;
        return *this;
    }

    MemberTable& enumerator(Enumerator items)
    {
        return add(QString::fromLatin1(EnumeratorMember), CallKind::Method,
                   [items = std::move(items)](T& self, Arguments&) {
                       return DispatchResult(Variant(VariantArray::fromList(items(self))));
                   },
                   MemberForm{0, 0, true});
    }

    const QString& typeName() const { return typeName_; }

    QStringList names() const
    {
        QStringList result;
        for (const Entry& e : entries_)
            if (!result.contains(e.name))
                result << e.name;
        return result;
    }

    // The form of the member a call of that kind reaches; none when there is
    // no such member or it reads its raw arguments.
    std::optional<MemberForm> form(const QString& member, CallKind kind) const
    {
        const Entry* entry = find(member.isEmpty() ? defaultName_ : member, kind);
        return entry ? entry->form : std::nullopt;
    }

    DispatchResult invoke(T& self, const QString& member, CallKind kind, Arguments& args) const
    {
        const QString& name = member.isEmpty() ? defaultName_ : member;
        const Entry* entry = find(name, kind);
        if (!entry)
            return DispatchResult::failure(DispatchErrors::UnknownMember,
                                           QStringLiteral("Object doesn't support this property or method: '%1.%2'")
                                               .arg(typeName_, member),
                                           typeName_ + u'.' + member);
        try {
            return entry->handler(self, args);
        } catch (const std::exception& e) {
            return DispatchResult::failure(DispatchErrors::AutomationError, QString::fromLocal8Bit(e.what()),
                                           typeName_ + u'.' + entry->name);
        } catch (...) {
            return DispatchResult::failure(DispatchErrors::AutomationError, QStringLiteral("Automation error"),
                                           typeName_ + u'.' + entry->name);
        }
    }

private:
    struct Entry {
        QString name;
        CallKind kind;
        Handler handler;
        std::optional<MemberForm> form;
    };

    template <class Call, class... D>
    MemberTable& bind(const QString& name, CallKind kind, Call call, Defaults<D...> optional)
    {
        if constexpr (std::is_invocable_r_v<DispatchResult, Call&, T&, Arguments&>) {
            static_assert(sizeof...(D) == 0, "a raw handler reads its own optional arguments");
            return add(name, kind, Handler(std::move(call)), std::nullopt);
        } else {
            const MemberForm form = formOf<Call>(optional);
            return add(name, kind, bindMember(std::move(call), source(name), std::move(optional)), form);
        }
    }

    MemberTable& add(const QString& name, CallKind kind, Handler handler, std::optional<MemberForm> form)
    {
        entries_.push_back(Entry{name, kind, std::move(handler), form});
        return *this;
    }

    const Entry* find(const QString& name, CallKind kind) const
    {
        for (const Entry& e : entries_)
            if (overlaps(e.kind, kind) && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }

    QString typeName_;
    QString defaultName_;
    std::vector<Entry> entries_;
};

// Base for a class whose members are declared in a static MemberTable<T>
// returned by T::members().
template <class T>
class Dispatchable : public Dispatch {
public:
    QString typeName() const override { return T::members().typeName(); }
    QStringList memberNames() const override { return T::members().names(); }
    DispatchResult invoke(const QString& member, CallKind kind, Arguments& args) override
    {
        return T::members().invoke(static_cast<T&>(*this), member, kind, args);
    }
    std::optional<MemberForm> memberForm(const QString& member, CallKind kind) const override
    {
        return T::members().form(member, kind);
    }
};

} // namespace ov
