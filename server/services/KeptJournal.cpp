#include "server/services/KeptJournal.h"

#include "common/settings/FileKind.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTimeZone>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

const QString Source = QStringLiteral("Orvane.KeptJournal");
// The header of each form: the earlier one's records carry no mark.
constexpr char Header[] = "OVKEPT02";
constexpr char EarlierHeader[] = "OVKEPT01";
// The current form's header of a file that could not take every write.
constexpr char LostWritesHeader[] = "OVKEPTL2";
// The first bytes of every record of the current form.
constexpr char Mark[] = "\xC5KW\x9A";
constexpr int MarkBytes = 4;
constexpr int EarlierFrameBytes = 8; // length and checksum
constexpr int FrameBytes = MarkBytes + EarlierFrameBytes;
constexpr quint8 RecordVersion = 1;
constexpr mode_t OwnerAndGroup = 0660;
// Never through a link, never waiting on a named pipe.
constexpr int OpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
// Files of damaged bytes beside one journal, at most.
constexpr int MaxSetAside = 1000;

std::uint32_t crc32(const char* bytes, qsizetype size, std::uint32_t crc = 0)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc ^= 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<std::uint8_t>(bytes[i])) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void putUint32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFFu));
}

std::uint32_t uint32At(const QByteArray& in, qsizetype at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(in[at + i]);
    return value;
}

QByteArray payloadOf(const KeptWrite& write)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << RecordVersion << write.key << write.source << write.what << write.replaceable
        << qint64(write.keptAt.isValid() ? write.keptAt.toMSecsSinceEpoch() : 0) << write.reason << write.data;
    return payload;
}

std::optional<KeptWrite> writeOf(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    quint8 version = 0;
    qint64 keptAt = 0;
    KeptWrite write;
    in >> version;
    if (version != RecordVersion)
        return std::nullopt;
    in >> write.key >> write.source >> write.what >> write.replaceable >> keptAt >> write.reason >> write.data;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    if (keptAt != 0)
        write.keptAt = QDateTime::fromMSecsSinceEpoch(keptAt, QTimeZone::utc());
    return write;
}

// The station and the text at the head of a payload, however its end reads.
std::optional<QString> readableOf(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    quint8 version = 0;
    QString key, source, what;
    in >> version >> key >> source >> what;
    if (version != RecordVersion || in.status() != QDataStream::Ok || what.isEmpty())
        return std::nullopt;
    return source + QStringLiteral(": ") + what;
}

bool markAt(const QByteArray& bytes, qsizetype at)
{
    return bytes.size() - at >= MarkBytes && std::memcmp(bytes.constData() + at, Mark, MarkBytes) == 0;
}

struct Frame {
    KeptWrite write;
    qsizetype size = 0;
};

// A whole record of the current form at `at`: its mark, a length within the
// file, a checksum of the length and the write that matches, a write that reads.
std::optional<Frame> frameAt(const QByteArray& bytes, qsizetype at)
{
    if (!markAt(bytes, at) || bytes.size() - at < FrameBytes)
        return std::nullopt;
    const std::uint32_t length = uint32At(bytes, at + MarkBytes);
    if (length > KeptJournal::MaxRecordBytes || bytes.size() - at - FrameBytes < static_cast<qsizetype>(length))
        return std::nullopt;
    const char* lengthBytes = bytes.constData() + at + MarkBytes;
    const std::uint32_t sum = crc32(lengthBytes + 8, length, crc32(lengthBytes, 4));
    if (sum != uint32At(bytes, at + MarkBytes + 4))
        return std::nullopt;
    std::optional<KeptWrite> write = writeOf(bytes.mid(at + FrameBytes, length));
    if (!write)
        return std::nullopt;
    return Frame{std::move(*write), FrameBytes + static_cast<qsizetype>(length)};
}

// A whole record of the earlier form (length, checksum of the write, write).
std::optional<Frame> earlierFrameAt(const QByteArray& bytes, qsizetype at)
{
    if (bytes.size() - at < EarlierFrameBytes + 3)
        return std::nullopt;
    const std::uint32_t length = uint32At(bytes, at);
    const qsizetype payload = at + EarlierFrameBytes;
    // Its version and the high bytes of a short key's length: most damaged
    // offsets end here, before a checksum is taken.
    if (length > KeptJournal::MaxRecordBytes || bytes.size() - payload < static_cast<qsizetype>(length)
        || static_cast<quint8>(bytes[payload]) != RecordVersion || bytes[payload + 1] != 0 || bytes[payload + 2] != 0)
        return std::nullopt;
    if (crc32(bytes.constData() + payload, length) != uint32At(bytes, at + 4))
        return std::nullopt;
    std::optional<KeptWrite> write = writeOf(bytes.mid(payload, length));
    if (!write)
        return std::nullopt;
    return Frame{std::move(*write), EarlierFrameBytes + static_cast<qsizetype>(length)};
}

std::optional<Frame> anyFrameAt(const QByteArray& bytes, qsizetype at)
{
    if (std::optional<Frame> frame = frameAt(bytes, at))
        return frame;
    return earlierFrameAt(bytes, at);
}

// What the records among damaged bytes still read: at their start and at
// every mark within them.
QStringList readsOf(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    QStringList reads;
    for (qsizetype at = from; at < to; at = bytes.indexOf(QByteArray(Mark, MarkBytes), at + 1)) {
        if (at < 0)
            break;
        const qsizetype payload = at + (markAt(bytes, at) ? FrameBytes : EarlierFrameBytes);
        if (payload < to)
            if (const std::optional<QString> read = readableOf(bytes.mid(payload, to - payload)))
                if (!reads.contains(*read))
                    reads << *read;
    }
    return reads;
}

KeptJournal::Damage damageOf(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    return {from, bytes.mid(from, to - from), readsOf(bytes, from, to)};
}

// Where the records begin: after a header of either form, or, with the
// header damaged, at the first byte. Fewer bytes than a header that begin
// as one are a file cut as it was made: they hold nothing.
qsizetype recordsBegin(const QByteArray& bytes, KeptJournal::Contents& contents)
{
    const QByteArray header = KeptJournal::header();
    if (bytes.size() < KeptJournal::HeaderBytes && header.startsWith(bytes)) {
        contents.currentForm = false;
        return bytes.size();
    }
    if (bytes.startsWith(header))
        return KeptJournal::HeaderBytes;
    if (bytes.startsWith(LostWritesHeader)) {
        contents.lostWrites = true;
        return KeptJournal::HeaderBytes;
    }
    contents.currentForm = false;
    return bytes.startsWith(EarlierHeader) ? KeptJournal::HeaderBytes : 0;
}

KeptJournal::Contents contentsOf(const QByteArray& bytes)
{
    KeptJournal::Contents contents;
    qsizetype damagedFrom = -1;
    const auto endDamage = [&](qsizetype at) {
        if (damagedFrom < 0)
            return;
        contents.damage.push_back(damageOf(bytes, damagedFrom, at));
        contents.droppedBytes += at - damagedFrom;
        damagedFrom = -1;
    };
    qsizetype at = recordsBegin(bytes, contents);
    while (at < bytes.size()) {
        if (std::optional<Frame> frame = anyFrameAt(bytes, at)) {
            endDamage(at);
            contents.writes.push_back(std::move(frame->write));
            at += frame->size;
            continue;
        }
        if (damagedFrom < 0)
            damagedFrom = at;
        ++at;
    }
    endDamage(bytes.size());
    return contents;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int syncFolderOf(const QString& path)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return errno;
    const int synced = ::fsync(dir) == 0 ? 0 : errno;
    ::close(dir);
    return synced;
}

Failure failureAt(const QString& path, const QString& what, int error)
{
    return {error, Source, QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error)))};
}

Failure notRegular(const QString& path, mode_t mode)
{
    return {EINVAL, Source,
            QStringLiteral("The kept money writes' path %1 holds %2, not a regular file.").arg(path, fileKindOf(mode))};
}

// The file at the path as it is, or a failure naming what stands there.
Expected<int> openRegular(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags | OpenFlags, OwnerAndGroup);
    struct stat st {};
    if (fd < 0) {
        const int error = errno;
        if ((error == ELOOP || error == ENXIO || error == EISDIR) && ::lstat(name.constData(), &st) == 0)
            return Unexpected(notRegular(path, st.st_mode));
        return Unexpected(failureAt(path, QStringLiteral("The kept writes cannot be opened:"), error));
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Unexpected(notRegular(path, st.st_mode));
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Whether the regular file at `path` holds exactly these bytes.
bool sameBytes(const QString& path, const QByteArray& bytes)
{
    const Expected<int> fd = openRegular(path, O_RDONLY);
    if (!fd)
        return false;
    QFile file;
    if (!file.open(*fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(*fd);
        return false;
    }
    return file.size() == bytes.size() && file.readAll() == bytes;
}

// A new file of our own, made whole and synced before anything names it.
Expected<void> writeNewFile(const QString& path, const QByteArray& bytes, int extraFlags)
{
    const Expected<int> fd = openRegular(path, O_WRONLY | O_CREAT | extraFlags);
    if (!fd)
        return Unexpected(fd.error());
    const bool written = writeAll(*fd, bytes) && ::fsync(*fd) == 0;
    const int error = errno;
    ::close(*fd);
    if (!written)
        return Unexpected(failureAt(path, QStringLiteral("The kept writes cannot be written to"), error));
    return {};
}

} // namespace

KeptJournal::~KeptJournal()
{
    if (fd_ >= 0)
        ::close(fd_);
    closeSpare();
}

bool KeptJournal::exists() const
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path_).constData(), &st) == 0;
}

bool KeptJournal::holdsWrites() const
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path_).constData(), &st) == 0 && st.st_size > HeaderBytes;
}

QByteArray KeptJournal::header()
{
    return QByteArray(Header, HeaderBytes);
}

std::uint32_t KeptJournal::checksum(const QByteArray& bytes)
{
    return crc32(bytes.constData(), bytes.size());
}

QByteArray KeptJournal::record(const KeptWrite& write)
{
    const QByteArray payload = payloadOf(write);
    QByteArray length;
    putUint32(length, static_cast<std::uint32_t>(payload.size()));
    QByteArray out(Mark, MarkBytes);
    out += length;
    putUint32(out, crc32(payload.constData(), payload.size(), crc32(length.constData(), length.size())));
    return out + payload;
}

Failure KeptJournal::failure(const QString& what, int error) const
{
    return failureAt(path_, what, error);
}

Expected<void> KeptJournal::open()
{
    if (fd_ >= 0)
        return {};
    const Expected<int> fd = openRegular(path_, O_WRONLY | O_CREAT | O_APPEND);
    if (!fd)
        return Unexpected(fd.error());
    fd_ = *fd;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && (st.st_mode & 0777) != OwnerAndGroup && st.st_uid == ::geteuid())
        (void)::fchmod(fd_, OwnerAndGroup);
    size_ = st.st_size;
    room_ = 0;
    if (size_ > 0)
        return {};
    // A file of its own from here on: its header and its name on disk.
    if (!writeAll(fd_, header()) || ::fsync(fd_) != 0)
        return Unexpected(failure(QStringLiteral("The kept writes cannot be written to"), errno));
    size_ = HeaderBytes;
    if (const int error = syncFolderOf(path_))
        return Unexpected(failure(QStringLiteral("The folder of"), error));
    return {};
}

// Blocks kept for the file beyond its end; its size stays its records'. The
// spare gets as much, so that a compaction always fits in it.
Expected<void> KeptJournal::setAsideRoom()
{
    if (const Expected<void> opened = open(); !opened)
        return opened;
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, size_ + RoomBytes) != 0)
        return Unexpected(failure(QStringLiteral("No room can be set aside for the kept writes in"), errno));
    room_ = size_ + RoomBytes;
    return prepareSpare();
}

Expected<void> KeptJournal::prepareSpare()
{
    if (spareFd_ < 0) {
        (void)::unlink(QFile::encodeName(sparePath()).constData()); // one a cut run left
        const Expected<int> fd = openRegular(sparePath(), O_WRONLY | O_CREAT | O_EXCL);
        if (!fd)
            return Unexpected(fd.error());
        spareFd_ = *fd;
        spareRoom_ = 0;
    }
    if (spareRoom_ >= room_)
        return {};
    if (::fallocate(spareFd_, FALLOC_FL_KEEP_SIZE, 0, room_) != 0)
        return Unexpected(failureAt(sparePath(), QStringLiteral("No room can be set aside for the kept writes in"),
                                    errno));
    spareRoom_ = room_;
    return {};
}

void KeptJournal::closeSpare()
{
    if (spareFd_ >= 0)
        ::close(spareFd_);
    spareFd_ = -1;
    spareRoom_ = 0;
}

// Half of the room used: more, while the disk has it; what is set aside
// already serves the records until then.
void KeptJournal::keepRoomAhead()
{
    if (room_ - size_ < RoomBytes / 2)
        (void)setAsideRoom();
}

Expected<void> KeptJournal::compact(const std::vector<KeptWrite>& writes)
{
    if (const Expected<void> opened = open(); !opened)
        return opened;
    QByteArray bytes = header();
    for (const KeptWrite& write : writes)
        bytes += record(write);
    // Without its room set aside (the disk was full when it was made), the
    // spare is tried all the same: the disk may take it now.
    if (spareFd_ < 0 || spareRoom_ < bytes.size())
        if (const Expected<void> spare = prepareSpare(); !spare && spareFd_ < 0)
            return spare;
    if (!writeAll(spareFd_, bytes) || ::fsync(spareFd_) != 0) {
        const int error = errno;
        closeSpare(); // what it holds is no journal: the next spare starts empty
        return Unexpected(failureAt(sparePath(), QStringLiteral("The kept writes cannot be compacted into"), error));
    }
    if (::rename(QFile::encodeName(sparePath()).constData(), QFile::encodeName(path_).constData()) != 0) {
        const int error = errno;
        closeSpare();
        return Unexpected(failure(QStringLiteral("The compacted kept writes cannot take the place of"), error));
    }
    (void)syncFolderOf(path_);
    ::close(fd_);
    fd_ = std::exchange(spareFd_, -1);
    room_ = std::exchange(spareRoom_, 0);
    size_ = bytes.size();
    appended_ = 0;
    keepRoomAhead();
    (void)prepareSpare();
    return {};
}

// Through a descriptor of its own: the journal's appends at its end whatever
// the offset asked.
void KeptJournal::markLostWrites()
{
    const Expected<int> fd = openRegular(path_, O_WRONLY);
    if (!fd)
        return;
    if (::pwrite(*fd, LostWritesHeader, HeaderBytes, 0) == HeaderBytes)
        (void)::fdatasync(*fd);
    ::close(*fd);
}

Expected<void> KeptJournal::append(const KeptWrite& write)
{
    if (const Expected<void> opened = open(); !opened)
        return opened;
    const QByteArray bytes = record(write);
    if (!writeAll(fd_, bytes) || ::fsync(fd_) != 0) {
        const int error = errno;
        (void)::ftruncate(fd_, size_); // no half record for the next to follow
        return Unexpected(failure(QStringLiteral("The kept writes cannot be written to"), error));
    }
    size_ += bytes.size();
    appended_ += bytes.size();
    keepRoomAhead();
    return {};
}

Expected<void> KeptJournal::clear()
{
    if (const Expected<void> opened = open(); !opened)
        return opened;
    if (::ftruncate(fd_, 0) != 0 || !writeAll(fd_, header()) || ::fsync(fd_) != 0)
        return Unexpected(failure(QStringLiteral("The written kept writes cannot be cleared from"), errno));
    size_ = HeaderBytes;
    room_ = 0;
    appended_ = 0;
    (void)setAsideRoom();
    return {};
}

Expected<void> KeptJournal::remove()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    closeSpare();
    (void)::unlink(QFile::encodeName(sparePath()).constData());
    if (::unlink(QFile::encodeName(path_).constData()) != 0 && errno != ENOENT)
        return Unexpected(failure(QStringLiteral("The kept writes cannot be removed:"), errno));
    if (const int error = syncFolderOf(path_))
        return Unexpected(failure(QStringLiteral("The folder of"), error));
    return {};
}

Expected<bool> KeptJournal::regularOrNothing(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? Expected<bool>(false)
                               : Unexpected(failureAt(path, QStringLiteral("The kept writes cannot be read:"), errno));
    if (!S_ISREG(st.st_mode))
        return Unexpected(notRegular(path, st.st_mode));
    return true;
}

Expected<KeptJournal::Contents> KeptJournal::read(const QString& path)
{
    const Expected<int> fd = openRegular(path, O_RDONLY);
    if (!fd)
        return Unexpected(fd.error());
    QFile file;
    if (!file.open(*fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(*fd);
        return Unexpected(Failure{static_cast<int>(file.error()), Source,
                                  QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString())});
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Unexpected(Failure{static_cast<int>(file.error()), Source,
                                  QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString())});
    return contentsOf(bytes);
}

// A name no earlier setting aside took, so that none is written over; a file
// that holds these very bytes already (set aside by a start that was cut
// before the journal began afresh) is taken again, so none is kept twice.
Expected<QString> KeptJournal::setAsideBytes(const QString& path, const char* suffix, const QByteArray& bytes)
{
    const QString first = path + QLatin1StringView(suffix);
    QString name = first;
    for (int n = 2;; ++n) {
        const Expected<void> written = writeNewFile(name, bytes, O_EXCL);
        if (written)
            break;
        if (written.error().code == EEXIST && sameBytes(name, bytes))
            return name;
        if (written.error().code != EEXIST || n > MaxSetAside)
            return Unexpected(written.error());
        name = first + QStringLiteral("-%1").arg(n);
    }
    if (const int error = syncFolderOf(name))
        return Unexpected(failureAt(name, QStringLiteral("The folder of"), error));
    return name;
}

Expected<QString> KeptJournal::setAside(const QString& path, const std::vector<Damage>& damage)
{
    QByteArray bytes;
    for (const Damage& each : damage)
        bytes += each.bytes;
    return setAsideBytes(path, DamagedSuffix, bytes);
}

Expected<QString> KeptJournal::setAsideWrites(const QString& path, const std::vector<KeptWrite>& writes)
{
    QByteArray bytes = header();
    for (const KeptWrite& write : writes)
        bytes += record(write);
    return setAsideBytes(path, ForeignSuffix, bytes);
}

Expected<void> KeptJournal::rewrite(const QString& path, const std::vector<KeptWrite>& writes)
{
    QByteArray bytes = header();
    for (const KeptWrite& write : writes)
        bytes += record(write);
    const QString fresh = path + QStringLiteral("-new");
    (void)::unlink(QFile::encodeName(fresh).constData()); // one a cut start left
    if (const Expected<void> written = writeNewFile(fresh, bytes, O_EXCL); !written)
        return written;
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0)
        return Unexpected(failureAt(path, QStringLiteral("The fresh kept writes cannot take the place of"), errno));
    if (const int error = syncFolderOf(path))
        return Unexpected(failureAt(path, QStringLiteral("The folder of"), error));
    return {};
}

} // namespace ov
