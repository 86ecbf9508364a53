// A call to a server that is slow to answer: the console's windows paint and
// take keys meanwhile, a command the operator starts waits its turn, and a
// call made meanwhile is answered in its turn.
#include "common/rpc/ObjectClient.h"
#include "console/app/ServerWaitInput.h"
#include "tests/rpc/RpcTestSupport.h"
#include "tests/support/WebTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ov::test {
namespace {

using console::ServerWaitInput;

// A window with a field, a button and a surface that counts its paints.
class Desk : public QWidget {
public:
    class Surface : public QWidget {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent*) override { ++paints; }
    };

    Desk()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
        layout->addWidget(button);
        layout->addWidget(surface);
        surface->setMinimumSize(40, 40);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(field, &QLineEdit::returnPressed, [this] { ++returns; });
    }

    QLineEdit* field = new QLineEdit(this);
    QPushButton* button = new QPushButton(QStringLiteral("Go"), this);
    Surface* surface = new Surface;
    int clicks = 0;
    int returns = 0;
};

class ServerWaitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useWebApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        ASSERT_TRUE(client.connectToServer(server.socketPath(), peerCode()));
        const DispatchResult created = client.create(QStringLiteral("OVTest.TestObject"));
        ASSERT_TRUE(created.ok() && created.value().isObject());
        object = created.value().asObject();
        desk.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
    }

    // The server is busy with this call for the time given.
    DispatchResult busyServer(int ms) { return object->call(QStringLiteral("Sleep"), {Variant(std::int32_t{ms})}); }

    PeerServer server;
    rpc::ObjectClient client;
    DispatchPtr object;
    Desk desk;
};

// While the server is busy, the window paints and the field takes what the
// operator types; the button's click and Enter are the operator's commands:
// they run after the call, in the order given. The call is answered.
TEST_F(ServerWaitTest, TheWindowPaintsAndTakesKeysWhileACallWaitsAndCommandsWaitTheirTurn)
{
    ServerWaitInput::bindTo(client);
    int paintsInWait = -1;
    QString typedInWait;
    int commandsInWait = -1;
    bool acted = false;
    QTimer::singleShot(50, [&] {
        EXPECT_TRUE(client.isWaiting());
        const int before = desk.surface->paints;
        desk.surface->update();
        QTest::keyClicks(desk.field, QStringLiteral("ab"));
        QTest::mouseClick(desk.button, Qt::LeftButton);
        QTest::keyClick(desk.field, Qt::Key_Return);
        QTimer::singleShot(50, [&, before] {
            paintsInWait = desk.surface->paints - before;
            typedInWait = desk.field->text();
            commandsInWait = desk.clicks + desk.returns;
            acted = client.isWaiting();
        });
    });
    const DispatchResult answered = busyServer(800);
    EXPECT_TRUE(answered.ok()) << answered.error().description.toStdString();
    EXPECT_TRUE(acted) << "the steps ran while the call waited";
    EXPECT_GT(paintsInWait, 0);
    EXPECT_EQ(typedInWait, QStringLiteral("ab"));
    EXPECT_EQ(commandsInWait, 0);
    EXPECT_TRUE(runEventsUntil([&] { return desk.clicks == 1 && desk.returns == 1; }));
    EXPECT_TRUE(client.isConnected());
}

// The operator closes the window while a call waits: it stays until the
// call has its answer, then closes.
TEST_F(ServerWaitTest, AWindowClosedWhileACallWaitsClosesAfterIt)
{
    ServerWaitInput::bindTo(client);
    bool closedInWait = true;
    QTimer::singleShot(50, [&] {
        desk.close();
        closedInWait = !desk.isVisible();
    });
    EXPECT_TRUE(busyServer(400).ok());
    EXPECT_FALSE(closedInWait);
    EXPECT_TRUE(runEventsUntil([&] { return !desk.isVisible(); }));
}

// A call made while another waits is sent and waits its turn: the server
// answers both, the later one first returns to its caller inside the wait.
TEST_F(ServerWaitTest, ACallMadeWhileAnotherWaitsIsAnsweredInItsTurn)
{
    ServerWaitInput::bindTo(client);
    QStringList order;
    QTimer::singleShot(50, [&] {
        const DispatchResult echoed = object->call(QStringLiteral("Echo"), {Variant("inner")});
        order << (echoed.ok() ? echoed.value().asString() : QStringLiteral("failed"));
    });
    const DispatchResult answered = busyServer(500);
    order << (answered.ok() ? QStringLiteral("outer") : QStringLiteral("failed"));
    EXPECT_EQ(order, (QStringList{"inner", "outer"}));
    EXPECT_TRUE(client.isConnected());
    EXPECT_FALSE(client.isWaiting());
}

// A server busy for a while but within the call's time is served, not given up.
TEST_F(ServerWaitTest, AServerThatAnswersWithinTheWaitIsServed)
{
    ServerWaitInput::bindTo(client);
    client.setCallTimeout(3000);
    EXPECT_TRUE(busyServer(600).ok());
    EXPECT_TRUE(client.isConnected());
    EXPECT_TRUE(object->call(QStringLiteral("Echo"), {Variant("after")}).ok());
}

// Without the binding a call blocks: nothing of the window runs meanwhile.
TEST_F(ServerWaitTest, ABlockingCallRunsNothingMeanwhile)
{
    bool ran = false;
    QTimer::singleShot(20, [&] { ran = true; });
    EXPECT_TRUE(busyServer(300).ok());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(runEventsUntil([&] { return ran; }));
}

} // namespace
} // namespace ov::test
