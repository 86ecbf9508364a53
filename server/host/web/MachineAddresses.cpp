#include "server/host/web/MachineAddresses.h"

#include <QNetworkInterface>

namespace ov {

namespace {

bool isUp(const QNetworkInterface& networkInterface)
{
    return networkInterface.flags().testFlag(QNetworkInterface::IsUp)
        && networkInterface.flags().testFlag(QNetworkInterface::IsRunning);
}

} // namespace

QList<QHostAddress> MachineAddresses::ofInterfaces()
{
    QList<QHostAddress> addresses;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        if (!isUp(networkInterface))
            continue;
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries())
            addresses << entry.ip();
    }
    return addresses;
}

QHostAddress MachineAddresses::advertised()
{
    for (const QHostAddress& address : ofInterfaces())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address;
    return QHostAddress(QHostAddress::LocalHost);
}

bool MachineAddresses::isOwn(const QHostAddress& address, const QList<QHostAddress>& own)
{
    if (address.isLoopback())
        return true;
    for (const QHostAddress& candidate : own)
        if (address.isEqual(candidate, QHostAddress::TolerantConversion))
            return true;
    return false;
}

} // namespace ov
