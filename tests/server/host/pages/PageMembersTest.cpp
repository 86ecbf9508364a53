// A page calls the server's objects as docs/console-pages.md writes the calls:
// a property read as a value, a member with arguments called with them (also a
// property that takes a key, `hub.Item("PC01")`), out arguments through ref().
#include "server/datastore/Command.h"
#include "server/datastore/CommandParameter.h"
#include "server/datastore/CommandParameters.h"
#include "server/datastore/Connection.h"
#include "server/datastore/Field.h"
#include "server/datastore/Recordset.h"
#include "server/host/connection/ConnectionBackend.h"
#include "server/host/connection/OVConnection.h"
#include "server/host/pages/workers/PageEngine.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"
#include "server/sessions/OVBill.h"
#include "server/sync/SynchCounters.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HubFixture.h"
#include "tests/support/MemoryCounterStore.h"
#include "tests/support/PageMemberRows.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// Pages run by a page engine over a web host that is not listening, with the
// object the test publishes as "Orvane".
class PageRun {
public:
    explicit PageRun(DispatchPtr published)
    {
        test::useQtApplication();
        QDir(folder_.path()).mkpath(u"html"_s);
        host_.setRoot(folder_.file(u"html"_s));
        host_.publishObject(QString::fromLatin1(PageEngine::ScriptObjectName), std::move(published));
        engine_ = std::make_unique<PageEngine>(host_);
    }

    // What the page wrote; a page that failed answers its error text. Each
    // page has a file of its own: a page rewritten within the same moment
    // could be taken for the one compiled before.
    QString operator()(const QByteArray& source)
    {
        const QString name = u"page%1.asp"_s.arg(++pages_);
        const QString path = QDir(folder_.file(u"html"_s)).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return u"<not written>"_s;
        file.write(source);
        file.close();
        const auto request =
            std::make_shared<WebRequest>(WebRequest::Parts{u"GET"_s, "/" + name.toUtf8(), {}, {}, QHostAddress::LocalHost});
        const auto response = std::make_shared<WebResponse>();
        engine_->runPage(QFileInfo(path).canonicalFilePath(), request, response);
        if (!test::runEventsUntil([&] { return response->isEnded(); }, 60000))
            return u"<no answer>"_s;
        return QString::fromUtf8(response->body());
    }

private:
    test::TempFolder folder_;
    WebHost host_;
    std::unique_ptr<PageEngine> engine_;
    int pages_ = 0;
};

// The server's process-wide objects as far as a page reaches the hub.
class HubBackend : public ConnectionBackend {
public:
    explicit HubBackend(DispatchPtr hub) : hub_(std::move(hub)) {}
    bool loading() const override { return false; }
    bool accessCodeMatches(const QString& code) const override { return code == u"code"_s; }
    DispatchPtr hub() override { return hub_; }
    DispatchPtr database() override { return nullptr; }
    DispatchPtr openConnection(const QString&) override { return nullptr; }
    std::optional<std::vector<OpenWindow>> openWindows(const QString&) const override { return std::nullopt; }
    SynchCounters& counters() override { return counters_; }

private:
    DispatchPtr hub_;
    test::MemoryCounterStore counterStore_;
    SynchCounters counters_{counterStore_, nullptr};
};

TEST(PageMembers, APageReachesAWorkstationThroughTheHubsItem)
{
    test::HubFixture fixture;
    fixture.openShift();
    fixture.hello(u"PC01"_s);
    const test::HubFixture::Client second = fixture.hello(u"PC02"_s);
    HubBackend backend(fixture.hub);
    PageRun page(std::make_shared<OVConnection>(backend));
    const QByteArray hub = "<% var hub = Orvane.Workstations('code'); %>";
    const struct {
        const char* script;
        const char* output;
    } cases[] = {
        {"<%= hub.Item('PC01').wsName %>", "PC01"},
        {"<%= hub.Item('pc02').wsName %>", "PC02"},
        {"<%= hub.Item(1).wsName %>", "PC01"},
        {"<%= hub.item(2).wsName %>", "PC02"},
        {"<%= hub('PC02').wsName %>", "PC02"},
        {"<%= hub(1).wsName %>", "PC01"},
        {"<%= hub.Item('PC09') === null %>", "True"},
        {"<%= hub.Item(3) === null %>", "True"},
        {"<% var item = hub.Item; %><%= item('PC02').wsName %>", "PC02"},
        {"<%= typeof hub.ActiveShift %>:<%= hub.ActiveShift %>", "number:1"},
        {"<%= hub.isActiveShift %>", "True"},
        {"<%= hub.Count %>", "2"},
        {"<% var n = ref(); hub.Emp(n); %><%= n.value %>", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page(hub + c.script), QString::fromUtf8(c.output)) << c.script;

    // A page commands a workstation through the object Item gives it.
    page(hub + "<% var text = ref('Your time is up'); hub.Item('PC02').SendClientMessage(text); %>");
    ASSERT_FALSE(second.sent().isEmpty());
    EXPECT_EQ(second.sent().back(), u"27|Your time is up|"_s);
}

// Answers as the member table of T does whether a member of a kind exists and
// what it takes, and records each call that reaches it, without running the
// member: the server's own members would stop or change the server.
template <class T>
class FormsOf : public Dispatch {
public:
    QString typeName() const override { return T::members().typeName(); }
    QStringList memberNames() const override { return T::members().names(); }
    std::optional<MemberForm> memberForm(const QString& member, CallKind kind) const override
    {
        return T::members().form(member, kind);
    }
    DispatchResult invoke(const QString& member, CallKind kind, Arguments& args) override
    {
        const auto form = T::members().form(member, kind);
        if (!form)
            return DispatchResult::failure(DispatchErrors::UnknownMember, u"Object doesn't support this property or method"_s);
        calls << u"%1/%2"_s.arg(member).arg(args.size());
        for (Variant& argument : args)
            argument = Variant(u"written"_s);
        return form->givesValue ? Variant(member) : Variant();
    }

    QStringList calls;
};

// A row's call in the form the page shows: a property read, or the member
// called with one argument for each it lists (out ones as ref()).
struct PageCall {
    QByteArray script;
    QString expected;
    QString call;
};

PageCall pageCall(const test::PageMemberRow& row, const QString& name)
{
    const QString value = row.givesValue() ? name : u"(nothing)"_s;
    if (row.property)
        return {u"<%= Orvane.%1 %>"_s.arg(name).toUtf8(), name, name + u"/0"_s};
    QStringList declarations;
    QStringList arguments;
    QString expected = value;
    for (std::size_t i = 0; i < row.arguments.size(); ++i) {
        if (row.arguments[i].out) {
            declarations << u"var a%1 = ref();"_s.arg(i);
            arguments << u"a%1"_s.arg(i);
            expected += u"|written"_s;
        } else {
            arguments << QString::number(i + 1);
        }
    }
    QString script = u"<% %1 var result = Orvane.%2(%3); %><%= result === undefined ? '(nothing)' : result %>"_s.arg(
        declarations.join(u' '), name, arguments.join(u", "_s));
    for (std::size_t i = 0; i < row.arguments.size(); ++i)
        if (row.arguments[i].out)
            script += u"|<%= a%1.value %>"_s.arg(i);
    return {script.toUtf8(), expected, u"%1/%2"_s.arg(name).arg(row.arguments.size())};
}

template <class T>
void callEachRow(const char* heading)
{
    const std::vector<test::PageMemberRow> rows =
        test::pageMemberRows(QStringLiteral(OV_DOCS "/console-pages.md"), QString::fromUtf8(heading));
    ASSERT_FALSE(rows.empty()) << heading;
    const auto object = std::make_shared<FormsOf<T>>();
    PageRun page(object);
    for (const test::PageMemberRow& row : rows)
        for (const QString& name : row.names) {
            const PageCall call = pageCall(row, name);
            object->calls.clear();
            EXPECT_EQ(page(call.script), call.expected) << call.script.constData();
            EXPECT_EQ(object->calls.join(u", "_s), call.call) << call.script.constData();
        }
}

TEST(PageMembers, EachDocumentedMemberOfOrvaneIsCalledAsThePageShowsIt)
{
    callEachRow<OVConnection>("### `Orvane`");
}

TEST(PageMembers, EachDocumentedMemberOfTheHubIsCalledAsThePageShowsIt)
{
    callEachRow<OVWorkstations>("### The hub");
}

TEST(PageMembers, EachDocumentedMemberOfAWorkstationIsCalledAsThePageShowsIt)
{
    callEachRow<OVWorkstation>("### A workstation");
}

TEST(PageMembers, EachDocumentedMemberOfABillIsCalledAsThePageShowsIt)
{
    callEachRow<OVBill>("### A bill");
}

TEST(PageMembers, EachDocumentedMemberOfTheDataObjectsIsCalledAsThePageShowsIt)
{
    callEachRow<Connection>("### A connection");
    callEachRow<Command>("### A command");
    callEachRow<CommandParameters>("### A command's parameters");
    callEachRow<CommandParameter>("### A parameter");
    callEachRow<Recordset>("### A recordset");
    callEachRow<Fields>("### A recordset's fields");
    callEachRow<Field>("### A field");
}

} // namespace
} // namespace ov
