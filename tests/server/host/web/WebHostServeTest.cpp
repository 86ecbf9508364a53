#include "server/host/web/PageRunner.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebRoot.h"
#include "tests/support/WebRootFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

WebRequestPtr requestFor(const QByteArray& method, const QByteArray& target)
{
    return std::make_shared<WebRequest>(WebRequest::Parts{QString::fromLatin1(method), target, {}, {},
                                                          QHostAddress(QHostAddress::LocalHost)});
}

class RecordingRunner : public PageRunner {
public:
    void runPage(const QString& filePath, const WebRequestPtr&, const WebResponsePtr& response) override
    {
        ran = filePath;
        response->write(u"ran"_s);
        response->end();
    }
    QString ran;
};

class WebHostServe : public ::testing::Test {
protected:
    WebHostServe() { host.setRoot(fixture.root()); }

    WebResponse serve(const QByteArray& target, const QByteArray& method = "GET")
    {
        const auto response = std::make_shared<WebResponse>();
        host.serve(requestFor(method, target), response);
        return *response;
    }

    test::WebRootFixture fixture;
    WebHost host;
};

TEST_F(WebHostServe, PathsThatWouldLeaveTheRootServeNothing)
{
    const QByteArray targets[] = {
        "/../ov2004.mdb",          "/%2e%2e/ov2004.conf",  "/%2E%2E/ov2004.conf",     "/ovm/..%2f..%2fov2004.conf",
        "/ovm/%2e%2e%2f%2e%2e%2fov2004.conf", "/ovm/../../ov2004.conf", "/%252e%252e/ov2004.conf",
        "//etc/passwd",            "/..\\ov2004.conf",      "/ovm%5c..%5c..%5cov2004.conf", "/link.html",
        "/ovm/./../../ov2004.conf", "/ov2004.conf%00.html",
    };
    for (const QByteArray& target : targets) {
        const WebResponse response = serve(target);
        EXPECT_NE(response.status(), 200) << target.constData();
        EXPECT_FALSE(response.body().contains(test::WebRootFixture::Secret)) << target.constData();
    }
}

TEST_F(WebHostServe, FilesAreFoundWithoutRegardToCaseWithTheirContentType)
{
    struct Case {
        QByteArray target;
        QByteArray body;
    };
    const Case cases[] = {
        {"/t.html", "top-level page\n"},
        {"/ovm/t.html", "console page\n"},
        {"/OVM/T.HTML", "console page\n"},
        {"/ovm/./t.html", "console page\n"},
    };
    for (const Case& c : cases) {
        const WebResponse response = serve(c.target);
        EXPECT_EQ(response.status(), 200) << c.target.constData();
        EXPECT_EQ(response.body(), c.body) << c.target.constData();
        EXPECT_EQ(response.contentType(), u"text/html"_s) << c.target.constData();
    }
    EXPECT_EQ(serve("/images/logo.ico").contentType(), u"image/vnd.microsoft.icon"_s);
    EXPECT_EQ(serve("/ovm/missing.html").status(), 404);
    EXPECT_EQ(serve("/ovm").status(), 404);
}

TEST_F(WebHostServe, PagesNeverGoOutAsTheyAreAndWithoutARunnerAnswer501)
{
    for (const QByteArray target : {"/", "/index.asp", "/INDEX.ASP", "/ovm/OpenBills.asp", "/OVM/openbills.ASP"}) {
        for (const QByteArray method : {"GET", "HEAD", "POST"}) {
            const WebResponse response = serve(target, method);
            EXPECT_EQ(response.status(), 501) << target.constData() << method.constData();
            EXPECT_FALSE(response.body().contains("SOURCE-OF-A-PAGE")) << target.constData();
        }
    }
}

TEST_F(WebHostServe, PagesGoToTheRunnerWithTheirRealPath)
{
    RecordingRunner runner;
    host.setPageRunner(&runner);
    struct Case {
        QByteArray target;
        QString file;
    };
    const Case cases[] = {
        {"/", u"index.asp"_s},
        {"/OVM/OpenBills.asp", u"ovm/OpenBills.asp"_s},
        {"/ovm/", u""_s}, // no index.asp in ovm
    };
    for (const Case& c : cases) {
        runner.ran.clear();
        const WebResponse response = serve(c.target);
        if (c.file.isEmpty()) {
            EXPECT_EQ(response.status(), 404) << c.target.constData();
            EXPECT_TRUE(runner.ran.isEmpty()) << c.target.constData();
            continue;
        }
        EXPECT_EQ(runner.ran, QFileInfo(fixture.root() + u'/' + c.file).canonicalFilePath()) << c.target.constData();
        EXPECT_EQ(response.body(), "ran");
    }
}

TEST_F(WebHostServe, OnlyGetAndHeadReadFiles)
{
    const WebResponse posted = serve("/t.html", "POST");
    EXPECT_EQ(posted.status(), 405);
    EXPECT_TRUE(posted.body().isEmpty());
    EXPECT_EQ(serve("/t.html", "HEAD").body(), "top-level page\n");
}

// Files are kept in memory between requests: each change on disk is still
// seen by the next request, however it was made.
TEST_F(WebHostServe, AFileChangedOnDiskIsServedAsItNowStands)
{
    const QString path = fixture.root() + u"/ads/note.txt"_s;
    QDir().mkpath(fixture.root() + u"/ads"_s);
    const QDateTime settled = QDateTime::currentDateTime().addSecs(-3600);
    const auto write = [&](const QByteArray& content, const QDateTime& modified) {
        test::WebRootFixture::writeFile(path, content);
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    };
    const struct {
        const char* change;
        std::function<void()> make;
        QByteArray body; // empty: 404
    } cases[] = {
        {"another size", [&] { write("longer text", settled); }, "longer text"},
        {"the same size, another time", [&] { write("LONGER TEXT", settled.addSecs(1)); }, "LONGER TEXT"},
        {"replaced whole, the same size and time",
         [&] {
             test::WebRootFixture::writeFile(path + u".new"_s, "longer-text");
             QFile replacement(path + u".new"_s);
             replacement.open(QIODevice::ReadWrite);
             replacement.setFileTime(settled.addSecs(1), QFileDevice::FileModificationTime);
             replacement.close();
             QFile::remove(path);
             QFile::rename(path + u".new"_s, path);
         },
         "longer-text"},
        {"removed", [&] { QFile::remove(path); }, ""},
        // Changed just now: the time can stay the same through the next change.
        {"written now", [&] { write("fresh", QDateTime::currentDateTime()); }, "fresh"},
        {"written again at the same time", [&] {
             QFile file(path);
             const QDateTime modified = QFileInfo(path).lastModified();
             file.open(QIODevice::ReadWrite);
             file.write("FRESH");
             file.flush();
             file.setFileTime(modified, QFileDevice::FileModificationTime);
         },
         "FRESH"},
    };
    write("first", settled);
    ASSERT_EQ(serve("/ads/note.txt").body(), "first");
    for (const auto& c : cases) {
        c.make();
        for (int asked = 0; asked < 2; ++asked) {
            const WebResponse response = serve("/ADS/note.txt");
            EXPECT_EQ(response.status(), c.body.isEmpty() ? 404 : 200) << c.change;
            EXPECT_EQ(response.body(), c.body) << c.change;
        }
    }
}

// Gives a folder a modification time long past, as a web root left alone has:
// `step` seconds after an hour ago.
void age(const QString& folder, int step)
{
    const timespec past{::time(nullptr) - 3600 + step, 0};
    const timespec times[2] = {past, past};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0) << qPrintable(folder);
}

// Where a path was found is kept between requests too: each change of the
// way to the file is still seen by the next request.
TEST_F(WebHostServe, AWayChangedOnDiskIsFoundAgain)
{
    const QString ads = fixture.root() + u"/ads"_s;
    QDir().mkpath(ads);
    test::WebRootFixture::writeFile(ads + u"/note.txt"_s, "lower");
    age(fixture.root(), 0);
    age(ads, 0);
    for (int asked = 0; asked < 2; ++asked)
        ASSERT_EQ(serve("/ads/NOTE.TXT").body(), "lower");

    // The name of that very case comes beside it.
    test::WebRootFixture::writeFile(ads + u"/NOTE.TXT"_s, "upper");
    age(ads, 1);
    EXPECT_EQ(serve("/ads/NOTE.TXT").body(), "upper");

    // The folder becomes a link that leads outside the root.
    const QString outside = fixture.root() + u"/../outside"_s;
    QDir().mkpath(outside);
    test::WebRootFixture::writeFile(outside + u"/note.txt"_s, test::WebRootFixture::Secret);
    ASSERT_TRUE(QDir(ads).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, ads));
    age(fixture.root(), 2);
    for (const QByteArray target : {"/ads/note.txt", "/ads/NOTE.TXT"}) {
        const WebResponse response = serve(target);
        EXPECT_EQ(response.status(), 404) << target.constData();
        EXPECT_FALSE(response.body().contains(test::WebRootFixture::Secret)) << target.constData();
    }
}

TEST(WebRoot, MapsPathsThatNeedNotExistAndRefusesTheOthers)
{
    test::WebRootFixture fixture;
    const WebRoot root(fixture.root());
    EXPECT_EQ(root.map(u"/IMAGES/logo.ICO"_s), fixture.root() + u"/images/logo.ico"_s);
    EXPECT_EQ(root.map(u"/images/new.hic"_s), fixture.root() + u"/images/new.hic"_s);
    EXPECT_EQ(root.map(u"/a/../../x"_s), QString());
    EXPECT_EQ(root.map(u"/a\\b"_s), QString());
}

} // namespace
} // namespace ov
