#include "server/host/pages/WorkerDatabase.h"

#include <QTextStream>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

} // namespace

WorkerDatabase::WorkerDatabase(std::shared_ptr<LoopSteps> steps) : steps_(std::move(steps))
{
}

OVdbPtr WorkerDatabase::loopDataStore() const
{
    // Only on the loop.
    if (!published_)
        return nullptr;
    const DispatchResult found = published_->call(u"OVDatabase"_s);
    return found.ok() && found.value().isObject() ? std::dynamic_pointer_cast<OVdb>(found.value().asObject()) : nullptr;
}

QString WorkerDatabase::databaseFile() const
{
    QString file;
    steps_->run([&] {
        if (const OVdbPtr store = loopDataStore())
            file = store->cnn->connectionString();
    });
    return file;
}

std::int32_t WorkerDatabase::LoopShift::ActiveShift() const
{
    std::int32_t shift = 0;
    owner_.steps_->run([&] {
        const OVdbPtr store = owner_.loopDataStore();
        if (store && store->activeShiftSource())
            shift = store->activeShiftSource()->ActiveShift();
    });
    return shift;
}

bool WorkerDatabase::connectionCurrent(const QString& file) const
{
    return connection_ && connection_->isOpen() && connection_->connectionString() == file
        && !connection_->fileLeftItsPath();
}

DispatchPtr WorkerDatabase::dataStore()
{
    const QString file = databaseFile();
    if (file.isEmpty())
        return nullptr;
    if (!connectionCurrent(file)) {
        if (connection_)
            adopted_.push_back(connection_); // closed with the page's others
        connection_ = Connection::create();
        connection_->confineToPage();
        connection_->open(file);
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

void WorkerDatabase::close(const ConnectionPtr& connection, const QString& page)
{
    const bool leftOpen = connection->inTransaction();
    // Closing undoes the transaction and drops whatever the page made on
    // the connection; the log is written once the lock has gone with it.
    connection->close();
    if (!leftOpen)
        return;
    const QString text = u"The page %1 left a transaction open on its connection to %2; it was undone."_s.arg(
        page, connection->connectionString());
    QTextStream(stderr) << "OV Server: " << text << Qt::endl;
    writeLog(text);
}

void WorkerDatabase::writeLog(const QString& text)
{
    steps_->run([&] {
        if (const OVdbPtr store = loopDataStore())
            store->WriteLog(u"N/A"_s, text);
    });
}

void WorkerDatabase::endPage(const QString& page)
{
    if (connection_)
        close(connection_, page);
    for (const ConnectionPtr& connection : adopted_)
        close(connection, page);
    connection_.reset();
    adopted_.clear();
}

} // namespace ov
