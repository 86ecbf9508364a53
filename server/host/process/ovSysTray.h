#pragma once

#include "common/automation/MemberTable.h"

#include <QObject>

#include <memory>

namespace ov {

class OVWorkstations;

// The link between the hub and the server window: the hub tells it when the
// status changes, and it carries a stop request to the hub. The hub keeps one;
// the last to attach takes over.
class ovSysTray : public QObject, public Dispatchable<ovSysTray> {
    Q_OBJECT
public:
    static constexpr const char* ProgID = "OVServer2004.ovSysTray";

    explicit ovSysTray(std::weak_ptr<OVWorkstations> hub) : hub_(std::move(hub)) {}

    static const MemberTable<ovSysTray>& members();

    void StatusChanged();
    void StopServer();
    void Attach();

signals:
    void ServerStatusChanged();
    void ServerDown();

private:
    std::weak_ptr<OVWorkstations> hub_;
};

} // namespace ov
