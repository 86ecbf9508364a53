#pragma once

// A hub with its bills in a real database, multi-site mode on and the fake
// central server on loopback as its central server.
#include "server/sync/SiteExchange.h"
#include "tests/support/BillingFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeCentralServer.h"

#include "common/settings/RegistryModule.h"
#include "common/xml/XmlWriter.h"

#include <QMap>

namespace ov::test {

struct ExchangeFixture : BillingFixture {
    FakeCentralServer central;

    ExchangeFixture()
    {
        context.options.gMultiSiteEnabled = -1;
        context.options.gCentralServerNameOrIPaddress = central.host();
        context.options.gCentralServerHTTPport = central.port();
        context.options.gLocalSiteID = QStringLiteral("S1");
        hub->SetServerSettigns(QStringLiteral("10.0.0.5"), QStringLiteral("8001"), folder.path());
    }

    SiteExchange& exchange() { return *hub->exchange(); }

    static QString header()
    {
        return QStringLiteral("<LocalName>S1</LocalName><LocalAddress>10.0.0.5</LocalAddress>"
                              "<LocalHTTPPort>8001</LocalHTTPPort>");
    }

    // Every request so far carried an XML body, no credentials.
    static void expectPlainXmlPost(const FakeCentralServer::Request& request)
    {
        EXPECT_EQ(request.method, QStringLiteral("POST"));
        EXPECT_EQ(request.header("Content-Type"), QByteArrayLiteral("text/xml; charset=utf-8"));
        EXPECT_FALSE(request.hasHeader("Authorization"));
        EXPECT_FALSE(request.hasHeader("Cookie"));
    }
};

} // namespace ov::test
