#include "server/host/pages/WorkerDatabase.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

} // namespace

WorkerDatabase::WorkerDatabase(std::shared_ptr<LoopSteps> steps, StatementStop::Flag& stop)
    : steps_(std::move(steps)), stop_(stop)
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

Connection::WriteGate WorkerDatabase::writeGate() const
{
    // The page's limits stop its write in the step too.
    return [steps = steps_, stop = &stop_](const std::function<void()>& write) {
        return steps->run([&] {
            StatementStop::Scope scope(*stop);
            write();
        });
    };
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
        connection_ = Connection::create();
        connection_->setWriteGate(writeGate());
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
    connection->setWriteGate(writeGate());
    return connection;
}

} // namespace ov
