#pragma once

#include "server/services/KeptWrite.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace ov {

// The kept writes on disk, in a file beside the database: each one appended
// and synced (the file and, when it is new, its folder) before its station is
// answered, so that no stop, kill or power cut loses it. A record begins with
// a mark, then its length, a checksum of both and its write: a reader that
// meets damaged bytes finds the next whole record again by its mark, so
// damage loses only itself. Files of the earlier form (no marks) are read as
// well. Room for the records to come is set aside when the file is opened, so
// that a disk that fills still takes kept money.
class KeptJournal {
public:
    static constexpr const char* Suffix = "-kept";
    // Where damaged bytes are set aside, beside the journal.
    static constexpr const char* DamagedSuffix = "-damaged";
    // Where kept writes of bills the database does not hold are set aside.
    static constexpr const char* ForeignSuffix = "-foreign";
    // At most this much in one record: a larger length is a damaged file.
    static constexpr std::uint32_t MaxRecordBytes = 16u << 20;
    // Room set aside ahead of the writes; more once half of it is used. A
    // bill's state takes under 1 KiB: a day of 200 stations' bills (about
    // 5,000 finishes) and their running states fit in half of it.
    static constexpr qint64 RoomBytes = 16 << 20;
    // Where the journal is made afresh when it is compacted: a file made with
    // room of its own beside it, so that a full disk still takes it.
    static constexpr const char* SpareSuffix = "-new";
    static constexpr int HeaderBytes = 8;

    static QString pathFor(const QString& databaseFile) { return databaseFile + QLatin1StringView(Suffix); }

    explicit KeptJournal(QString path) : path_(std::move(path)) {}
    ~KeptJournal();
    KeptJournal(const KeptJournal&) = delete;
    KeptJournal& operator=(const KeptJournal&) = delete;

    const QString& path() const { return path_; }
    bool exists() const;
    // Whether a record follows the header.
    bool holdsWrites() const;
    // Opens the file, making it with its header when there is none. A file of
    // another kind at the path (a link, a named pipe, a folder) is refused.
    Expected<void> open();
    // Sets aside room for the records to come; the failure says why not.
    Expected<void> setAsideRoom();
    // Appends the write and syncs it; the file is made for owner and group only.
    // A write that fails leaves the file as it was before it.
    Expected<void> append(const KeptWrite& write);
    // Everything in it is written: only its header stays, and its room.
    Expected<void> clear();
    // Whether records appended since the file was opened (or last compacted)
    // take half the room set aside: a bill's older states still take room.
    bool wantsCompaction() const { return appended_ >= RoomBytes / 2; }
    // The file made afresh holding just these writes, in the room of the
    // spare beside it (set aside when the journal was opened), put in place
    // of the old one at once; the spare is then made again from the room the
    // old file gave back. A cut before the rename leaves the old file whole.
    Expected<void> compact(const std::vector<KeptWrite>& writes);
    // Marks the file, in the bytes of its header (a full disk takes that),
    // as one that could not take every write: the next start says so.
    void markLostWrites();
    // The file goes, and its folder is synced.
    Expected<void> remove();

    // Bytes that hold no whole record, as they stand in the file.
    struct Damage {
        qint64 offset = 0;
        QByteArray bytes;
        // What a station's record among them still reads, "<station>: <what>".
        QStringList reads;
    };
    struct Contents {
        std::vector<KeptWrite> writes;
        std::vector<Damage> damage;
        // All the damaged bytes.
        qint64 droppedBytes = 0;
        // Written in the earlier form, or with a header that does not say.
        bool currentForm = true;
        // The run that wrote it could not keep every write in it.
        bool lostWrites = false;
    };
    // Whether a regular file is at `path` (false: nothing); anything else is
    // refused, without waiting on it (a named pipe) or following it (a link).
    static Expected<bool> regularOrNothing(const QString& path);
    // The whole records of the file at `path`, in their order, and the
    // damaged bytes between and around them.
    static Expected<Contents> read(const QString& path);
    // The damaged bytes, one after the other, in a new file beside the
    // journal; its name. A file beside it that holds the same bytes already
    // is taken again, never made twice.
    static Expected<QString> setAside(const QString& path, const std::vector<Damage>& damage);
    // The same for whole kept writes, as a journal of their own.
    static Expected<QString> setAsideWrites(const QString& path, const std::vector<KeptWrite>& writes);
    // A fresh journal at `path` holding just these writes, put in place of
    // the old file at once.
    static Expected<void> rewrite(const QString& path, const std::vector<KeptWrite>& writes);

    // A record as it stands in the file.
    static QByteArray record(const KeptWrite& write);
    static QByteArray header();
    // The records' checksum: CRC-32 (IEEE), as every form wrote it.
    static std::uint32_t checksum(const QByteArray& bytes);

private:
    static Expected<QString> setAsideBytes(const QString& path, const char* suffix, const QByteArray& bytes);
    Failure failure(const QString& what, int error) const;
    void keepRoomAhead();
    QString sparePath() const { return path_ + QLatin1StringView(SpareSuffix); }
    // The spare, empty, with room as large as the journal's set aside.
    Expected<void> prepareSpare();
    void closeSpare();

    QString path_;
    int fd_ = -1;
    qint64 size_ = 0;
    qint64 room_ = 0;
    qint64 appended_ = 0;
    int spareFd_ = -1;
    qint64 spareRoom_ = 0;
};

} // namespace ov
