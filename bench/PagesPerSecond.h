#pragma once

#include "tests/support/RawHttpClient.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <cstdint>
#include <memory>
#include <vector>

namespace ov::bench {

// Pages per second over `count` asks of `target` on `connections` connections
// at once, each answer awaited up to `waitMs`; 0 when one is not a 200.
inline double pagesPerSecond(std::uint16_t port, const QByteArray& target, int connections, int count, int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    int done = 0;
    while (done < count) {
        std::vector<std::unique_ptr<test::RawHttpClient>> clients;
        for (int i = 0; i < connections && done + i < count; ++i) {
            clients.push_back(std::make_unique<test::RawHttpClient>(port));
            clients.back()->connectToServer();
            clients.back()->send("GET", target);
        }
        for (const auto& client : clients) {
            const auto reply = client->reply(waitMs);
            if (!reply || reply->status != 200)
                return 0;
            ++done;
        }
    }
    return done / (double(timer.nsecsElapsed()) / 1e9);
}

} // namespace ov::bench
