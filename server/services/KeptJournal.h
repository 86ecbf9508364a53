#pragma once

#include "server/services/KeptWrite.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ov {

// The kept writes on disk, in a file beside the database: each one appended
// and synced (the file and, when it is new, its folder) before its station is
// answered, so that no stop, kill or power cut loses it. A record is its
// length, its checksum and its write; a record that a power cut cut off is
// told by them, and the whole records before it still count.
class KeptJournal {
public:
    static constexpr const char* Suffix = "-kept";
    // At most this much in one record: a larger length is a damaged file.
    static constexpr std::uint32_t MaxRecordBytes = 16u << 20;

    static QString pathFor(const QString& databaseFile) { return databaseFile + QLatin1StringView(Suffix); }

    explicit KeptJournal(QString path) : path_(std::move(path)) {}
    ~KeptJournal();
    KeptJournal(const KeptJournal&) = delete;
    KeptJournal& operator=(const KeptJournal&) = delete;

    const QString& path() const { return path_; }
    bool exists() const;
    // Appends the write and syncs it; the file is made for owner and group only.
    // A write that fails leaves the file as it was before it.
    Expected<void> append(const KeptWrite& write);
    // Everything in it is written: the file goes, and its folder is synced.
    Expected<void> remove();

    struct Contents {
        std::vector<KeptWrite> writes;
        // Bytes after the last whole record (a record cut off), dropped.
        qint64 droppedBytes = 0;
    };
    // The whole records of the file at `path`, in their order; a file that is
    // no journal (another header) fails.
    static Expected<Contents> read(const QString& path);

    // A record as it stands in the file, and back.
    static QByteArray record(const KeptWrite& write);
    static QByteArray header();

private:
    Expected<void> open();
    Failure failure(const QString& what, int error) const;

    QString path_;
    int fd_ = -1;
};

} // namespace ov
