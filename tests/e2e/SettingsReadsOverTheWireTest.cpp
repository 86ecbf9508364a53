// How often the real server reads its settings file while it serves pages:
// once, and once more after the file changed.
#include "common/settings/FileChangeStamp.h"
#include "common/settings/SettingsFile.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"
#include "tests/support/WebRootFixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>
#include <chrono>
#include <thread>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using test::RawHttpClient;

constexpr int PageRequests = 20;
// Past the moments after a change in which the next may not show in the file's times.
constexpr qint64 SettledAfterMs = FileChangeStamp::SettleMs + 500;

// Counts the openings of one file of a folder, by anyone, as the kernel reports them.
class FileOpenings {
public:
    FileOpenings(const QString& folder, const QString& name)
        : descriptor_(inotify_init1(IN_NONBLOCK)), name_(QFile::encodeName(name))
    {
        // Closings too: the kernel folds an event into the unread one before it
        // when both are the same, so openings alone would count as one.
        inotify_add_watch(descriptor_, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~FileOpenings() { ::close(descriptor_); }

    bool watching() const { return descriptor_ >= 0; }

    // The openings since the last call.
    int take()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t length = 0;
        while ((length = ::read(descriptor_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_OPEN) && event->len > 0 && name_ == event->name)
                    ++count;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int descriptor_;
    QByteArray name_;
};

class SettingsReadsOverTheWire : public ::testing::Test {
protected:
    SettingsReadsOverTheWire() : server(QStringLiteral(OV_SERVER_PROGRAM)) {}

    void SetUp() override
    {
        test::WebRootFixture::copyTree(QStringLiteral(OV_WEB_FIXTURES), server.file(u"html"_s));
        test::WebRootFixture::writeFile(server.file(u"html/ovm/code.asp"_s), "<% Response.Write(OVAccessCode) %>");
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        // Read here once: the test's own readings of the file are not the server's.
        port = server.httpPort();
        ASSERT_NE(port, 0);
        code = server.accessCode().toUtf8();
    }

    QByteArray page()
    {
        const auto reply = RawHttpClient::exchange(port, "GET", "/ovm/code.asp");
        EXPECT_TRUE(reply && reply->status == 200);
        return reply ? reply->body : QByteArray();
    }

    // Its change time, which no one sets back, tells any later change once it has settled.
    static void letTheSettingsSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(SettledAfterMs)); }

    QString settings() const { return server.file(QString::fromLatin1(SettingsFile::FileName)); }

    test::ServerUnderTest server;
    std::uint16_t port = 0;
    QByteArray code;
};

TEST_F(SettingsReadsOverTheWire, PagesReadTheSettingsFileOnceAndAgainAfterItChanged)
{
    letTheSettingsSettle();
    FileOpenings openings(server.folder(), QString::fromLatin1(SettingsFile::FileName));
    ASSERT_TRUE(openings.watching());
    EXPECT_EQ(page(), code);
    EXPECT_EQ(openings.take(), 1);
    for (int i = 0; i < PageRequests; ++i)
        page();
    EXPECT_EQ(openings.take(), 0);

    // Changed by another program (replaced as a whole): the next page sees it.
    ASSERT_TRUE(SettingsFile(settings()).write(u"OVConnection"_s, u"AccessCode"_s, u"changed-code"_s));
    letTheSettingsSettle();
    openings.take();
    EXPECT_EQ(page(), "changed-code");
    EXPECT_EQ(openings.take(), 1);
    for (int i = 0; i < PageRequests; ++i)
        page();
    EXPECT_EQ(openings.take(), 0);
}

} // namespace
} // namespace ov
