// The journal's form against damage: whatever bytes a power cut or a bad
// block spoils, every whole record around them is read, and the spoiled
// bytes come back as they stand.
#include "server/services/KeptJournal.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

KeptWrite bill(int n)
{
    KeptWrite write;
    write.key = QString::number(n);
    write.source = u"PC%1"_s.arg(n);
    write.what = u"The bill %1 (customer ann, station PC%1, %2 minutes, amount 0.%2, closed)"_s.arg(n).arg(n + 4);
    write.data = QByteArray("data of bill ") + QByteArray::number(n);
    write.reason = u"database is locked"_s;
    return write;
}

// A journal's bytes and where each part of it ends: the header, then each record.
struct Journal {
    QByteArray bytes;
    std::vector<qsizetype> ends;

    // The first part that ends after `at`.
    std::size_t partAt(qsizetype at) const
    {
        std::size_t part = 0;
        while (ends[part] <= at)
            ++part;
        return part;
    }
};

Journal journalOf(int bills, bool earlierForm = false)
{
    Journal j;
    j.bytes = earlierForm ? QByteArray("OVKEPT01") : KeptJournal::header();
    j.ends.push_back(j.bytes.size());
    for (int n = 1; n <= bills; ++n) {
        const QByteArray record = KeptJournal::record(bill(n));
        if (earlierForm) {
            // length, the checksum of the write, the write: no mark
            const QByteArray payload = record.mid(12);
            QByteArray frame;
            for (const std::uint32_t value : {std::uint32_t(payload.size()), KeptJournal::checksum(payload)})
                for (int shift = 0; shift < 32; shift += 8)
                    frame.append(static_cast<char>((value >> shift) & 0xFFu));
            j.bytes += frame + payload;
        } else {
            j.bytes += record;
        }
        j.ends.push_back(j.bytes.size());
    }
    return j;
}

QStringList whatOf(const std::vector<KeptWrite>& writes)
{
    QStringList texts;
    for (const KeptWrite& write : writes)
        texts << write.what;
    return texts;
}

QStringList billsWhat(std::initializer_list<int> bills)
{
    QStringList texts;
    for (const int n : bills)
        texts << bill(n).what;
    return texts;
}

struct KeptJournalFixture : ::testing::Test {
    test::TempFolder folder;
    QString path = KeptJournal::pathFor(folder.file(u"ov2004.mdb"_s));

    KeptJournal::Contents readBytes(const QByteArray& bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const Expected<KeptJournal::Contents> contents = KeptJournal::read(path);
        EXPECT_TRUE(contents) << (contents ? std::string() : contents.error().toString().toStdString());
        return contents ? *contents : KeptJournal::Contents{};
    }
};

// A power cut at any byte of the first two records: the whole records before
// it are read, the cut one's bytes come back as damage; a header cut off
// holds nothing. A fresh journal of the whole records takes a later write.
TEST_F(KeptJournalFixture, ACutAtEveryOffsetOfTheFirstTwoRecordsLosesOnlyTheCutRecord)
{
    const Journal j = journalOf(3);
    for (qsizetype cut = 0; cut <= j.ends[2]; ++cut) {
        SCOPED_TRACE(cut);
        const KeptJournal::Contents contents = readBytes(j.bytes.left(cut));
        int records = 0;
        while (records < 3 && j.ends[records + 1] <= cut)
            ++records;
        QStringList expected;
        for (int n = 1; n <= records; ++n)
            expected << bill(n).what;
        EXPECT_EQ(whatOf(contents.writes), expected);
        const qsizetype wholeEnd = cut < j.ends[0] ? cut : j.ends[records];
        EXPECT_EQ(contents.droppedBytes, cut - wholeEnd);
        if (cut > wholeEnd) {
            ASSERT_EQ(contents.damage.size(), 1u);
            EXPECT_EQ(contents.damage[0].offset, wholeEnd);
            EXPECT_EQ(contents.damage[0].bytes, j.bytes.mid(wholeEnd, cut - wholeEnd));
        } else {
            EXPECT_TRUE(contents.damage.empty());
        }
    }
}

// Damage set aside and the whole records in a fresh journal: a later write
// follows whole records only, and reads back with them.
TEST_F(KeptJournalFixture, AFreshJournalAfterDamageTakesALaterWrite)
{
    const Journal j = journalOf(3);
    for (const qsizetype cut : {qsizetype(5), j.ends[1] + 3, j.ends[2] - 1}) {
        SCOPED_TRACE(cut);
        const KeptJournal::Contents damaged = readBytes(j.bytes.left(cut));
        const Expected<QString> aside = KeptJournal::setAside(path, damaged.damage);
        ASSERT_TRUE(aside) << aside.error().toString().toStdString();
        QFile setAside(*aside);
        ASSERT_TRUE(setAside.open(QIODevice::ReadOnly));
        EXPECT_EQ(setAside.readAll().size(), damaged.droppedBytes);
        ASSERT_TRUE(KeptJournal::rewrite(path, damaged.writes));
        {
            KeptJournal journal(path);
            ASSERT_TRUE(journal.append(bill(9)));
        }
        const Expected<KeptJournal::Contents> after = KeptJournal::read(path);
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->damage.empty());
        EXPECT_TRUE(after->currentForm);
        QStringList expected = whatOf(damaged.writes);
        expected << bill(9).what;
        EXPECT_EQ(whatOf(after->writes), expected);
    }
    // Each setting aside has a file of its own.
    EXPECT_TRUE(QFile::exists(path + u"-damaged"_s));
    EXPECT_TRUE(QFile::exists(path + u"-damaged-2"_s));
    EXPECT_TRUE(QFile::exists(path + u"-damaged-3"_s));
}

// A start cut after it set damaged bytes aside, before the journal began
// afresh, meets the same damage again: the file that holds those very bytes
// is named again, and no second copy is made.
TEST_F(KeptJournalFixture, TheSameDamageSetAsideTwiceIsKeptOnce)
{
    const Journal j = journalOf(3);
    const KeptJournal::Contents damaged = readBytes(j.bytes.left(j.ends[2] - 1));
    const Expected<QString> first = KeptJournal::setAside(path, damaged.damage);
    const Expected<QString> again = KeptJournal::setAside(path, damaged.damage);
    ASSERT_TRUE(first);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    EXPECT_FALSE(QFile::exists(path + u"-damaged-2"_s));
}

// One byte changed anywhere: only the record that holds it is lost, its bytes
// exactly; what its text still reads is told. A changed header loses nothing.
TEST_F(KeptJournalFixture, OneFlippedByteInEachRecordLosesOnlyThatRecord)
{
    for (const bool earlierForm : {false, true}) {
        SCOPED_TRACE(earlierForm ? "earlier form" : "current form");
        const Journal j = journalOf(3, earlierForm);
        for (qsizetype at = 0; at < j.bytes.size(); ++at) {
            SCOPED_TRACE(at);
            QByteArray bytes = j.bytes;
            bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
            const KeptJournal::Contents contents = readBytes(bytes);
            const std::size_t part = j.partAt(at);
            QStringList expected = billsWhat({1, 2, 3});
            if (part > 0)
                expected.removeAt(int(part) - 1);
            EXPECT_EQ(whatOf(contents.writes), expected);
            ASSERT_EQ(contents.damage.size(), 1u);
            const qsizetype from = part == 0 ? 0 : j.ends[part - 1];
            EXPECT_EQ(contents.damage[0].offset, from);
            EXPECT_EQ(contents.damage[0].bytes, bytes.mid(from, j.ends[part] - from));
            EXPECT_FALSE(contents.currentForm && part == 0);
            // A change in the length or the checksum leaves the text as it was.
            const qsizetype frameHead = earlierForm ? 0 : 4;
            if (part > 0 && at - from >= frameHead && at - from < frameHead + 8)
                EXPECT_EQ(contents.damage[0].reads, QStringList{u"PC%1: "_s.arg(part) + bill(int(part)).what});
        }
    }
}

// A file the earlier version left is read whole, and tells that it is of that form.
TEST_F(KeptJournalFixture, AJournalOfTheEarlierFormIsReadWhole)
{
    EXPECT_EQ(KeptJournal::checksum("123456789"), 0xCBF43926u) << "the CRC-32 every form wrote";
    const KeptJournal::Contents contents = readBytes(journalOf(3, true).bytes);
    EXPECT_EQ(whatOf(contents.writes), billsWhat({1, 2, 3}));
    EXPECT_TRUE(contents.damage.empty());
    EXPECT_FALSE(contents.currentForm);
    ASSERT_EQ(contents.writes.size(), 3u);
    EXPECT_EQ(contents.writes[1].data, bill(2).data);
    EXPECT_EQ(contents.writes[1].source, u"PC2"_s);
}

TEST_F(KeptJournalFixture, BytesOfAnotherFileAreAllDamageAndHoldNoWrite)
{
    const QByteArray other = "SQLite format 3\0 and more bytes of a database page";
    const KeptJournal::Contents contents = readBytes(other);
    EXPECT_TRUE(contents.writes.empty());
    EXPECT_EQ(contents.droppedBytes, other.size());
}

// Only a regular file is read or written at the path; a named pipe there is
// refused at once, never waited on, and a link is never followed.
TEST_F(KeptJournalFixture, SomethingOtherThanAFileAtThePathIsRefusedNamingIt)
{
    EXPECT_EQ(KeptJournal::regularOrNothing(path).value_or(true), false);
    const QByteArray name = QFile::encodeName(path);
    const struct {
        const char* what;
        QString kind;
    } cases[] = {{"pipe", u"a named pipe"_s}, {"directory", u"a directory"_s}, {"link", u"a symbolic link"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)::unlink(name.constData());
        (void)::rmdir(name.constData());
        if (c.kind == u"a named pipe"_s)
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
        else if (c.kind == u"a directory"_s)
            ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
        else
            ASSERT_EQ(::symlink(QFile::encodeName(folder.file(u"elsewhere"_s)).constData(), name.constData()), 0);
        const QString says = u"The kept money writes' path %1 holds %2, not a regular file."_s.arg(path, c.kind);
        const Expected<bool> there = KeptJournal::regularOrNothing(path);
        ASSERT_FALSE(there);
        EXPECT_EQ(there.error().description, says);
        const Expected<KeptJournal::Contents> read = KeptJournal::read(path);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().description, says);
        KeptJournal journal(path);
        const Expected<void> appended = journal.append(bill(1));
        ASSERT_FALSE(appended);
        EXPECT_EQ(appended.error().description, says);
        EXPECT_FALSE(QFile::exists(folder.file(u"elsewhere"_s)));
    }
}

// Room is set aside beyond the records: the file's size stays its records',
// and an emptied journal keeps its header and its room.
TEST_F(KeptJournalFixture, RoomIsSetAsideAheadOfTheWrites)
{
    KeptJournal journal(path);
    ASSERT_TRUE(journal.setAsideRoom());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_size, KeptJournal::HeaderBytes);
    EXPECT_GE(qint64(st.st_blocks) * 512, KeptJournal::RoomBytes);
    EXPECT_FALSE(journal.holdsWrites());
    ASSERT_TRUE(journal.append(bill(1)));
    EXPECT_TRUE(journal.holdsWrites());
    ASSERT_TRUE(journal.clear());
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_size, KeptJournal::HeaderBytes);
    EXPECT_GE(qint64(st.st_blocks) * 512, KeptJournal::RoomBytes);
    EXPECT_FALSE(journal.holdsWrites());
}

} // namespace
} // namespace ov
