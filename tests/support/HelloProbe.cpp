#include "tests/support/HelloProbe.h"

#include "server/sessions/sockcomm.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeWorkstation.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace ov::test {

// The client's side, living on the probe's thread: one hello at a time, so a
// late answer is measured, not hidden by the next hello.
class HelloProbe::Station : public QObject {
public:
    Station(HelloProbe& probe, std::uint16_t port, const QString& wsName, int intervalMs)
        : probe_(probe), port_(port), hello_(QStringLiteral("5|%1|%1-PC|127.0.0.1|Linux").arg(wsName).toLatin1()),
          socket_(this), pace_(this)
    {
        pace_.setInterval(intervalMs);
        connect(&pace_, &QTimer::timeout, this, &Station::sayHello);
        connect(&socket_, &QTcpSocket::connected, this, [this] {
            sayHello();
            pace_.start();
        });
        connect(&socket_, &QTcpSocket::readyRead, this, &Station::read);
    }

    void begin() { socket_.connectToHost(QHostAddress::LocalHost, port_); }
    void end()
    {
        pace_.stop();
        socket_.abort();
    }

private:
    void sayHello()
    {
        if (waiting_)
            return;
        waiting_ = true;
        probe_.helloSent();
        socket_.write(sockcomm::scramble(hello_, FakeWorkstation::ClientKey));
    }

    void read()
    {
        for (const QString& message : FakeWorkstation::decodeAll(socket_.readAll())) {
            if (waiting_ && message.section(u'|', 0, 0).trimmed() == QString::number(AnswerCode)) {
                waiting_ = false;
                probe_.answerCame();
            }
        }
    }

    HelloProbe& probe_;
    std::uint16_t port_;
    QByteArray hello_;
    // Children, so that they move to the probe's thread with it.
    QTcpSocket socket_;
    QTimer pace_;
    bool waiting_ = false;
};

HelloProbe::HelloProbe(std::uint16_t port, const QString& wsName, int intervalMs)
{
    useQtApplication();
    station_ = new Station(*this, port, wsName, intervalMs);
    station_->moveToThread(&thread_);
    // The station begins and ends on its thread's own signals: nothing is
    // handed to it through a queue once the thread runs.
    QObject::connect(&thread_, &QThread::started, station_, &Station::begin);
    QObject::connect(&thread_, &QThread::finished, station_, &Station::end);
    QObject::connect(&thread_, &QThread::finished, station_, &QObject::deleteLater);
}

HelloProbe::~HelloProbe()
{
    thread_.quit();
    thread_.wait();
}

bool HelloProbe::start(int timeoutMs)
{
    thread_.start();
    if (!runEventsUntil([this] { return answered_ > 0; }, timeoutMs))
        return false;
    resetLongest();
    return true;
}

double HelloProbe::longestWaitMs() const
{
    const std::int64_t sent = sentAtNs_;
    const std::int64_t current = sent >= 0 ? nowNs() - sent : 0;
    return double(std::max<std::int64_t>(longestNs_, current)) / 1e6;
}

std::int64_t HelloProbe::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void HelloProbe::helloSent()
{
    sentAtNs_ = nowNs();
}

void HelloProbe::answerCame()
{
    const std::int64_t waited = nowNs() - sentAtNs_;
    sentAtNs_ = -1;
    if (waited > longestNs_)
        longestNs_ = waited;
    ++answered_;
}

} // namespace ov::test
