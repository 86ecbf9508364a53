#pragma once

// A hub that counts its lookups, and the small list of rows, for the
// workstation commands without a server or a window.
#include "common/automation/Conversions.h"
#include "common/automation/Dispatch.h"
#include "common/automation/VariantArray.h"
#include "tests/console/FakeWorkstationList.h"

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace ov::test {

// A workstation as the server keeps it: its state, its virtual flag, and the
// state changes of logoffUser, Enable and Disable; every other call is written
// into the shared journal as "name.Member(arguments)".
class FakeStation : public Dispatch {
public:
    FakeStation(QString name, std::int32_t state, std::int16_t virtualFlag, std::shared_ptr<QStringList> journal,
                const std::int32_t* logoffState)
        : state(state), virtualFlag(virtualFlag), name_(std::move(name)), journal_(std::move(journal)),
          logoffState_(logoffState)
    {
    }

    QString typeName() const override { return QStringLiteral("OVWorkstation"); }
    QStringList memberNames() const override { return {}; }

    DispatchResult invoke(const QString& member, CallKind kind, Arguments& args) override
    {
        if (is(member, "wsState"))
            return DispatchResult(Variant(state));
        if (is(member, "wsVirtual"))
            return DispatchResult(Variant(virtualFlag));
        if (is(member, "wsName"))
            return DispatchResult(Variant(name_));
        QStringList parts;
        for (const Variant& a : args)
            parts << textOf(a);
        journal_->append(name_ + u'.' + member + u'(' + parts.join(u',') + u')');
        if (is(member, "logoffUser"))
            state = *logoffState_;
        else if (is(member, "Enable"))
            state = 0;
        else if (is(member, "Disable"))
            state = 2;
        return DispatchResult();
    }

    std::int32_t state;
    std::int16_t virtualFlag;

private:
    static bool is(const QString& member, const char* name)
    {
        return member.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    }

    QString name_;
    std::shared_ptr<QStringList> journal_;
    const std::int32_t* logoffState_;
};

// The hub's Item: a station it holds, or no object for a name it does not
// (as the server answers); with `failing` every lookup is an error instead.
// A for-each walk gives the stations in the order they were added.
class FakeHub : public Dispatch {
public:
    QString typeName() const override { return QStringLiteral("OVWorkstations"); }
    QStringList memberNames() const override { return {}; }

    DispatchResult invoke(const QString& member, CallKind, Arguments& args) override
    {
        if (member == QLatin1String(EnumeratorMember))
            return walk();
        if (member.compare(QStringLiteral("Item"), Qt::CaseInsensitive) != 0) {
            journal->append(QStringLiteral("hub.") + member + QStringLiteral("()"));
            return DispatchResult();
        }
        ++lookups;
        if (failing)
            return DispatchResult::failure(DispatchErrors::AutomationError, QStringLiteral("lookup failed"));
        const auto found = stations.find(textOf(argumentAt(args, 0)));
        return found == stations.end() ? DispatchResult(Variant()) : DispatchResult(Variant(DispatchPtr(found->second)));
    }

    std::shared_ptr<FakeStation> add(const QString& name, std::int32_t state, std::int16_t virtualFlag = 0)
    {
        auto station = std::make_shared<FakeStation>(name, state, virtualFlag, journal, &logoffState);
        stations[name] = station;
        order.push_back(station);
        return station;
    }

    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    std::map<QString, std::shared_ptr<FakeStation>> stations;
    std::vector<std::shared_ptr<FakeStation>> order;
    std::int32_t logoffState = 0;
    int lookups = 0;
    bool failing = false;

private:
    DispatchResult walk() const
    {
        std::vector<Variant> items;
        for (const auto& station : order)
            items.emplace_back(DispatchPtr(station));
        return DispatchResult(Variant(VariantArray::fromList(std::move(items))));
    }
};

} // namespace ov::test
