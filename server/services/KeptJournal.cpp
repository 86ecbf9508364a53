#include "server/services/KeptJournal.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTimeZone>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

const QString Source = QStringLiteral("Orvane.KeptJournal");
constexpr char Magic[] = "OVKEPT01";
constexpr int MagicBytes = 8;
constexpr int FrameBytes = 8; // length and checksum
constexpr quint8 RecordVersion = 1;
constexpr mode_t OwnerAndGroup = 0660;

std::uint32_t crc32(const QByteArray& bytes)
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
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFFu] ^ (crc >> 8);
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

Failure notAJournal(const QString& path)
{
    return {EINVAL, Source, QStringLiteral("%1 holds no kept writes of this server.").arg(path)};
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

} // namespace

KeptJournal::~KeptJournal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool KeptJournal::exists() const
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path_).constData(), &st) == 0;
}

QByteArray KeptJournal::header()
{
    return QByteArray(Magic, MagicBytes);
}

QByteArray KeptJournal::record(const KeptWrite& write)
{
    const QByteArray payload = payloadOf(write);
    QByteArray out;
    putUint32(out, static_cast<std::uint32_t>(payload.size()));
    putUint32(out, crc32(payload));
    return out + payload;
}

Failure KeptJournal::failure(const QString& what, int error) const
{
    return {error, Source, QStringLiteral("%1 %2: %3").arg(what, path_, QString::fromLocal8Bit(std::strerror(error)))};
}

// Never through a link: the file holds money and is the server's own.
Expected<void> KeptJournal::open()
{
    if (fd_ >= 0)
        return {};
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW,
                          OwnerAndGroup);
    if (fd < 0)
        return Unexpected(failure(QStringLiteral("The kept writes cannot be written to"), errno));
    fd_ = fd;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && (st.st_mode & 0777) != OwnerAndGroup && st.st_uid == ::geteuid())
        (void)::fchmod(fd_, OwnerAndGroup);
    return {};
}

Expected<void> KeptJournal::append(const KeptWrite& write)
{
    if (const Expected<void> opened = open(); !opened)
        return opened;
    const off_t before = ::lseek(fd_, 0, SEEK_END);
    const bool created = before == 0;
    const QByteArray bytes = (created ? header() : QByteArray()) + record(write);
    if (!writeAll(fd_, bytes) || ::fsync(fd_) != 0) {
        const int error = errno;
        if (before >= 0)
            (void)::ftruncate(fd_, before); // no half record for the next to follow
        return Unexpected(failure(QStringLiteral("The kept writes cannot be written to"), error));
    }
    if (created)
        if (const int error = syncFolderOf(path_))
            return Unexpected(failure(QStringLiteral("The folder of"), error));
    return {};
}

Expected<void> KeptJournal::remove()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (::unlink(QFile::encodeName(path_).constData()) != 0 && errno != ENOENT)
        return Unexpected(failure(QStringLiteral("The written kept writes cannot be removed from"), errno));
    if (const int error = syncFolderOf(path_))
        return Unexpected(failure(QStringLiteral("The folder of"), error));
    return {};
}

Expected<KeptJournal::Contents> KeptJournal::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(Failure{static_cast<int>(file.error()), Source,
                                  QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString())});
    const QByteArray bytes = file.readAll();
    Contents contents;
    if (bytes.size() < MagicBytes) {
        // The first record's header was cut off with it.
        if (!header().startsWith(bytes))
            return Unexpected(notAJournal(path));
        contents.droppedBytes = bytes.size();
        return contents;
    }
    if (!bytes.startsWith(header()))
        return Unexpected(notAJournal(path));
    qsizetype at = MagicBytes;
    while (bytes.size() - at >= FrameBytes) {
        const std::uint32_t length = uint32At(bytes, at);
        if (length > MaxRecordBytes || bytes.size() - at - FrameBytes < static_cast<qsizetype>(length))
            break;
        const QByteArray payload = bytes.mid(at + FrameBytes, length);
        if (crc32(payload) != uint32At(bytes, at + 4))
            break;
        std::optional<KeptWrite> write = writeOf(payload);
        if (!write)
            break;
        contents.writes.push_back(std::move(*write));
        at += FrameBytes + length;
    }
    contents.droppedBytes = bytes.size() - at;
    return contents;
}

} // namespace ov
