#include "server/host/pages/engine/WorkerDatabase.h"

#include "common/automation/Conversions.h"
#include "server/datastore/PageConnectionReset.h"
#include "server/datastore/WriteTurn.h"
#include "server/host/maintenance/HeldDatabaseFile.h"

#include <QTextStream>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

} // namespace

WorkerDatabase::WorkerDatabase(std::shared_ptr<LoopSteps> steps) : steps_(std::move(steps))
{
}

WorkerDatabase::~WorkerDatabase()
{
    letGo();
}

bool WorkerDatabase::mustLetGo() const
{
    return keepsAny() && WriteTurn::letGoAsks() != asksWhenKept_;
}

void WorkerDatabase::letGo()
{
    if (storeKept_) {
        connection_->close();
        connection_.reset();
        storeKept_ = false;
    }
    keptOwn_.closeAll();
    markWhatIsKept();
}

void WorkerDatabase::letGoIfAsked()
{
    if (mustLetGo() || (keepsAny() && WriteTurn::copyUnderWay()))
        letGo();
}

void WorkerDatabase::markWhatIsKept()
{
    const bool keeps = keepsAny();
    if (keeps == marked_)
        return;
    marked_ = keeps;
    WriteTurn::keepsConnection(keeps);
}

Variant WorkerDatabase::fromHost(const QString& member, Arguments args) const
{
    Variant value;
    steps_->run([&] {
        if (!host_)
            return;
        const DispatchResult result = host_->call(member, std::move(args));
        if (result.ok())
            value = result.value();
    });
    return value;
}

QString WorkerDatabase::databaseFile()
{
    // The server's database stays at its path (a restore or a compaction
    // replaces the file there): once known, it is not asked again.
    if (knownFile_.isEmpty()) {
        const Variant file = fromHost(u"DatabaseFile"_s);
        if (file.type() == Variant::Type::String)
            knownFile_ = file.asString();
    }
    return knownFile_;
}

std::int32_t WorkerDatabase::LoopShift::ActiveShift() const
{
    const Variant shift = owner_.fromHost(u"ActiveShift"_s);
    return toLong(shift).value_or(0);
}

bool WorkerDatabase::connectionCurrent(const QString& file) const
{
    return connection_ && connection_->isOpen() && connection_->isOpenOn(file);
}

DispatchPtr WorkerDatabase::dataStore()
{
    const QString file = databaseFile();
    if (file.isEmpty())
        return nullptr;
    // In the page's use from now on; a copy of the file that began while it
    // was kept gets it, the page a new one that waits for the copy.
    letGoIfAsked();
    if (storeKept_) {
        storeKept_ = false;
        markWhatIsKept();
    }
    if (!connectionCurrent(file)) {
        if (connection_)
            adopted_.push_back(connection_); // closed with the page's others
        connection_ = Connection::create();
        connection_->confineToPage();
        // A file held longer than the page's wait (a compaction) is waited
        // for again at each statement, never left closed without a reason.
        connection_->openOrAtUse(file);
        settings_ = keepsBetweenPages_ ? PageConnectionReset::settingsOf(*connection_) : QString();
    }
    // A gateway of its own for each page: what one page sets on it (its
    // connections) is gone for the next.
    auto store = std::make_shared<OVdb>();
    store->cnn = connection_;
    store->setActiveShiftSource(&shift_);
    return store;
}

DispatchPtr WorkerDatabase::adopt(const ConnectionPtr& connection)
{
    connection->confineToPage();
    adopted_.push_back(connection);
    return connection;
}

DispatchResult WorkerDatabase::openConnection(const QString& file)
{
    // The path rules first, at every call: a file they refuse now is not
    // served by a connection kept from before either.
    if (const std::optional<Failure> refused = Connection::refusalToOpen(file)) {
        keptOwn_.drop(file);
        markWhatIsKept();
        return DispatchResult::failure(*refused);
    }
    // The board shows the server's copy: the server's file is known (asked
    // once) only when one is under way.
    if (WriteTurn::copyUnderWay() && HeldDatabaseFile::isDatabaseFile(file, databaseFile()))
        return DispatchResult::failure(HeldDatabaseFile::refusal());
    letGoIfAsked();
    std::optional<KeptConnections::Kept> kept = keptOwn_.take(file);
    markWhatIsKept();
    if (!kept) {
        kept = KeptConnections::Kept{Connection::create(), QString()};
        if (!kept->connection->open(file))
            return DispatchResult::failure(kept->connection->lastError());
        if (keepsBetweenPages_)
            kept->settings = PageConnectionReset::settingsOf(*kept->connection);
    }
    kept->connection->confineToPage();
    own_.push_back({file, kept->connection, kept->settings});
    return DispatchResult(Variant(DispatchPtr(kept->connection)));
}

void WorkerDatabase::close(const ConnectionPtr& connection, const QString& page)
{
    const bool leftOpen = connection->inTransaction();
    // Closing undoes the transaction and drops whatever the page made on
    // the connection; the log is written once the lock has gone with it.
    connection->close();
    if (leftOpen)
        logUndone(page, connection->connectionString());
}

void WorkerDatabase::logUndone(const QString& page, const QString& file)
{
    const QString text =
        u"The page %1 left a transaction open on its connection to %2; it was undone."_s.arg(page, file);
    QTextStream(stderr) << "OV Server: " << text << Qt::endl;
    writeLog(text);
}

bool WorkerDatabase::resetForNextPage(Connection& connection, const QString& file, const QString& settings,
                                      const QString& page)
{
    if (!keepsBetweenPages_ || WriteTurn::copyUnderWay() || !connection.isOpenOn(file))
        return false;
    const bool leftOpen = connection.inTransaction();
    const bool reset = PageConnectionReset::forNextPage(connection, settings);
    // Undone by the reset, even one that failed after it; one still open is
    // undone by the close, and logged there.
    if (leftOpen && !connection.inTransaction())
        logUndone(page, connection.connectionString());
    return reset;
}

void WorkerDatabase::writeLog(const QString& text)
{
    fromHost(u"WriteLog"_s, {Variant(text)});
}

void WorkerDatabase::reportFailure(const QString& page, PageFailureLog::Reason reason, const QString& where,
                                   const QString& text)
{
    fromHost(u"PageFailed"_s, {Variant(page), Variant(std::int32_t(reason)), Variant(where), Variant(text)});
}

void WorkerDatabase::closeUntilUsed()
{
    letGo();
    if (connection_)
        connection_->closeUntilUsed();
    for (const ConnectionPtr& connection : adopted_)
        connection->closeUntilUsed();
    for (const Own& own : own_)
        own.connection->closeUntilUsed();
}

// What is kept is kept only while no copy of the file is under way, checked
// after the asks were read: an ask after that moves them, and the idle wait
// lets it go. What stayed kept through the page, unused, goes if a hold
// asked meanwhile.
void WorkerDatabase::endPage(const QString& page)
{
    const std::int32_t asks = WriteTurn::letGoAsks();
    if (keepsAny() && (asks != asksWhenKept_ || WriteTurn::copyUnderWay()))
        letGo();
    for (const ConnectionPtr& connection : adopted_)
        close(connection, page);
    adopted_.clear();
    // In the order opened: of two on one file, the first is kept.
    for (const Own& own : own_) {
        if (!resetForNextPage(*own.connection, own.file, own.settings, page)
            || !keptOwn_.keep(own.file, {own.connection, own.settings}))
            close(own.connection, page);
    }
    own_.clear();
    // A page that never used the data store left nothing on the kept connection.
    if (connection_ && !storeKept_) {
        storeKept_ = resetForNextPage(*connection_, knownFile_, settings_, page);
        if (!storeKept_) {
            close(connection_, page);
            connection_.reset();
        }
    }
    if (WriteTurn::copyUnderWay())
        letGo();
    asksWhenKept_ = asks;
    markWhatIsKept();
}

} // namespace ov
