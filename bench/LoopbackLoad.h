/*
 * Connects the clients one by one, then starts them all and runs the event loop until each has
 * counted its requests down to zero or the wait runs out. Each client times itself from writing a
 * request to holding the complete answer, and adds that time to one vector owned by measure(). The
 * vector needs no lock because all the sockets live on the calling thread.
 */
#pragma once

// Answer times of an HTTP server over loopback: a number of keep-alive clients
// at once, each sending its next request as soon as its last answer is in.

#include "tests/support/EventLoop.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

#include <algorithm>
#include <memory>
#include <vector>

namespace ov::bench {

struct LoadFigures {
    double p50 = 0;
    double p95 = 0;
    double max = 0;
    int failures = 0; // answers other than 200, and clients that did not finish
};

class LoopbackLoad {
public:
    static constexpr int WaitMs = 120000;

    static LoadFigures measure(std::uint16_t port, const QByteArray& target, int clients, int requestsPerClient)
    {
        const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // Declared before the clients, which hold a reference to it, so it is destroyed after
        // them.
        std::vector<double> latencies;
        std::vector<std::unique_ptr<Client>> running;
        for (int i = 0; i < clients; ++i)
            running.push_back(std::make_unique<Client>(port, request, latencies));
        for (auto& client : running)
            client->start(requestsPerClient);
        test::runEventsUntil(
            [&] { return std::all_of(running.begin(), running.end(), [](const auto& c) { return c->done(); }); }, WaitMs);
        LoadFigures figures;
        // An unfinished client adds one failure on top of its non-200 answers, however many
        // requests it had left.
        for (const auto& client : running)
            figures.failures += client->failures() + (client->done() ? 0 : 1);
        if (latencies.empty())
            return figures;
        std::sort(latencies.begin(), latencies.end());
        figures.p50 = latencies[latencies.size() / 2];
        // The product is cut down to a whole index: 200 samples give 190, a single one gives 0.
        figures.p95 = latencies[static_cast<std::size_t>(double(latencies.size()) * 0.95)];
        figures.max = latencies.back();
        return figures;
    }

private:
    class Client : public QObject {
    public:
        Client(std::uint16_t port, QByteArray request, std::vector<double>& latencies)
            : request_(std::move(request)), latencies_(latencies)
        {
            connect(&socket_, &QTcpSocket::readyRead, this, [this] { readAnswer(); });
            socket_.connectToHost(QHostAddress::LocalHost, port);
            socket_.waitForConnected(10000);
        }

        void start(int requests)
        {
            left_ = requests;
            sendNext();
        }
        bool done() const { return left_ == 0; }
        int failures() const { return failures_; }

    private:
        void sendNext()
        {
            timer_.start();
            socket_.write(request_);
        }

        void readAnswer()
        {
            buffer_ += socket_.readAll();
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer_.left(end).toLower();
            // The head is lower-cased, so the name matches in any case; 16 is the length of the
            // text searched for. Without the header the answer ends at its blank line.
            const qsizetype lengthAt = head.indexOf("content-length: ");
            const qsizetype length =
                lengthAt < 0 ? 0 : head.mid(lengthAt + 16, head.indexOf('\r', lengthAt) - lengthAt - 16).toLongLong();
            // Part of the body is still to come: the buffer is kept and parsed again from its
            // start on the next readyRead.
            if (buffer_.size() < end + 4 + length)
                return;
            latencies_.push_back(double(timer_.nsecsElapsed()) / 1e6);
            if (!head.startsWith("http/1.1 200"))
                ++failures_;
            buffer_.remove(0, end + 4 + length);
            if (--left_ > 0)
                sendNext();
        }

        QTcpSocket socket_;
        QByteArray request_;
        QByteArray buffer_;
        QElapsedTimer timer_;
        std::vector<double>& latencies_;
        int left_ = 0;
        int failures_ = 0;
    };
};

} // namespace ov::bench
