/*
 * Detects a write-ahead log that lies beside a database but was written for another file. note
 * records the device and inode of the database and of its log in a small file next to them;
 * foreignLog compares that record with what is at the paths now and returns a message when it
 * cannot match them. note can only record a log that exists, so it has to run after the log has
 * been created.
 */
#include "server/datastore/WriteAheadLogOwner.h"


#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <sys/stat.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Device and inode together name a file whatever its path, so a copy put at the same path shows as
// another file, while rewriting the file in place does not.
std::optional<FileIdentity> identityOf(const QString& file, qint64* size = nullptr)
{
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return std::nullopt;
    if (size)
        *size = info.st_size;
    return FileIdentity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

QString logOf(const QString& database)
{
    return database + u"-wal"_s;
}

// One line: the database's device and inode, then the log's.
struct Note {
    FileIdentity database;
    FileIdentity log;
};

std::optional<Note> readNote(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList fields = QString::fromLatin1(file.read(256)).simplified().split(u' ');
    // Anything but exactly four whole numbers counts as no note, which foreignLog treats like a
    // missing one.
    if (fields.size() != 4)
        return std::nullopt;
    quint64 numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = fields[i].toULongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return Note{{numbers[0], numbers[1]}, {numbers[2], numbers[3]}};
}

} // namespace

QString WriteAheadLogOwner::notePath(const QString& database)
{
    return database + u"-wal-owner"_s;
}

void WriteAheadLogOwner::note(const QString& database)
{
    const std::optional<FileIdentity> db = identityOf(database);
    const std::optional<FileIdentity> log = identityOf(logOf(database));
    if (!db || !log)
        return;
    // QSaveFile replaces the note only at commit, so a failure on the way leaves the earlier note
    // whole.
    QSaveFile file(notePath(database));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::WriteGroup);
    file.write(u"%1 %2 %3 %4\n"_s.arg(db->device).arg(db->inode).arg(log->device).arg(log->inode).toLatin1());
    (void)file.commit();
}

std::optional<QString> WriteAheadLogOwner::foreignLog(const QString& database)
{
    qint64 logBytes = 0;
    const std::optional<FileIdentity> log = identityOf(logOf(database), &logBytes);
    // A log of at most HeaderBytes is passed without looking at the note.
    if (!log || logBytes <= HeaderBytes)
        return std::nullopt;
    const std::optional<Note> note = readNote(notePath(database));
    const std::optional<FileIdentity> db = identityOf(database);
    if (note && db && note->log == *log && note->database == *db)
        return std::nullopt;
    const QString discards = u"Moving %1 and %2 away discards every write the log holds, the money among them: keep a "
                             u"copy of both first."_s.arg(logOf(database), database + u"-shm"_s);
    // Same log but another database. If the note says 5 100 5 101 and the database is now inode
    // 200, this message is given; were the log another inode as well, it would be the one below.
    if (note && db && note->log == *log)
        return u"The write-ahead log %1 holds writes of another database file, not of %2 (%3 notes the file it was "
               u"written for, and that file is no longer at the path): opened, %2 would take them in. The start ends "
               u"and changes nothing. Put back the database file they belong to and start again. %4"_s
            .arg(logOf(database), database, notePath(database), discards);
    return u"The write-ahead log %1 holds writes, and nothing proves they are %2's: %3, which the server writes each "
           u"time it opens the database, is %4 (the folder restored or copied, the note deleted, or the log left by "
           u"another program). Opened, %2 would take them in, whatever file they were written for. The start ends and "
           u"changes nothing. If %2 and %1 are just as the last run left them (nothing restored or copied into the "
           u"folder since), the writes are %2's: take them in with sqlite3 %2 \"PRAGMA wal_checkpoint(TRUNCATE)\" "
           u"and start again. Otherwise put back the database file they were written for. %5"_s
        .arg(logOf(database), database, notePath(database),
             note ? u"noted for other files"_s : u"missing or cannot be read"_s, discards);
}

} // namespace ov
