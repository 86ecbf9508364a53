#pragma once

#include "common/automation/Conversions.h"
#include "common/automation/Dispatch.h"

#include <QStringList>

#include <memory>

namespace ov::test {

// A console callback object that writes every call it gets into a journal, which
// several consoles may share to show the order across them. A failing console
// answers every call but csName with an error.
class RecordingConsole : public Dispatch {
public:
    explicit RecordingConsole(std::shared_ptr<QStringList> journal = std::make_shared<QStringList>(),
                              bool failing = false, bool hasName = true)
        : journal_(std::move(journal)), failing_(failing), hasName_(hasName)
    {
    }

    QString typeName() const override { return QStringLiteral("csControlObject"); }
    QStringList memberNames() const override { return {}; }

    DispatchResult invoke(const QString& member, CallKind kind, Arguments& args) override
    {
        if (member.compare(QStringLiteral("csName"), Qt::CaseInsensitive) == 0 && hasName_) {
            if (kind == CallKind::PropertyLet)
                name_ = textOf(args.back());
            return DispatchResult(Variant(name_));
        }
        if (failing_ || !hasName_)
            return DispatchResult::failure(DispatchErrors::AutomationError, QStringLiteral("console gone"));
        QStringList parts;
        for (const Variant& a : args)
            parts << textOf(a);
        calls << member + u'(' + parts.join(u',') + u')';
        journal_->append(name_ + u':' + calls.last());
        return DispatchResult();
    }

    // The calls of one member, in order.
    QStringList callsOf(const QString& member) const
    {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(member + u'('))
                out << c;
        return out;
    }

    const QString& name() const { return name_; }
    QStringList calls;

private:
    std::shared_ptr<QStringList> journal_;
    bool failing_;
    bool hasName_;
    QString name_;
};

} // namespace ov::test
