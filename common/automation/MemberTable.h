#pragma once

#include "common/automation/Dispatch.h"

#include <exception>
#include <functional>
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

    MemberTable& method(const QString& name, Handler handler) { return add(name, CallKind::Method, std::move(handler)); }
    MemberTable& get(const QString& name, Handler handler) { return add(name, CallKind::PropertyGet, std::move(handler)); }
    MemberTable& let(const QString& name, Handler handler) { return add(name, CallKind::PropertyLet, std::move(handler)); }
    MemberTable& set(const QString& name, Handler handler) { return add(name, CallKind::PropertySet, std::move(handler)); }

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
                   });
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

    DispatchResult invoke(T& self, const QString& member, CallKind kind, Arguments& args) const
    {
        const QString& name = member.isEmpty() ? defaultName_ : member;
        const Entry* entry = find(name, kind);
        if (!entry)
            return DispatchResult::failure(DispatchErrors::UnknownMember,
                                           QStringLiteral("Object doesn't support this property or method"),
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
    };

    MemberTable& add(const QString& name, CallKind kind, Handler handler)
    {
        entries_.push_back(Entry{name, kind, std::move(handler)});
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
};

} // namespace ov
