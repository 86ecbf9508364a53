// Every statement the server runs lives in the data store: a string literal
// holding SQL anywhere else in server/ fails here, named by file and line.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace ov {
namespace {

using namespace Qt::Literals::StringLiterals;

// The text is what stands between the quotes in the source, with escapes left as written: a \n
// stays a backslash and an n. Joined literals keep the line on which the first piece began.
struct Literal {
    int line = 0;
    QString text;
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Reads C++ source text: comments, character literals and number separators
// are passed over; string literals (raw ones too) are gathered, and literals
// that stand next to each other are joined as the compiler joins them.
class LiteralScanner {
public:
    // Keeps a reference and no copy, so the source text must outlive the scanner.
    explicit LiteralScanner(const QString& source) : source_(source) {}

    // Looks at the character under pos_ and hands over to a reader that moves past the whole
    // piece. Each branch moves at least one character, so the loop ends.
    std::vector<Literal> literals()
    {
        while (pos_ < source_.size()) {
            const QChar c = source_.at(pos_);
            if (source_.mid(pos_, 2) == u"//")
                skipPast(u"\n"_s);
            else if (source_.mid(pos_, 2) == u"/*")
                skipPast(u"*/"_s);
            else if (c == u'"')
                readString(pos_, false);
            else if (c == u'\'')
                readQuoted(u'\'');
            else if (isWordChar(c))
                readWord();
            else
                advance(1);
        }
        return found_;
    }

private:
    // The only place that moves pos_, which is what keeps line_ right even when a comment or a raw
    // string spans several lines. It stops at the end of the source, so callers may ask for too
    // much.
    void advance(qsizetype count)
    {
        for (qsizetype end = qMin(pos_ + count, source_.size()); pos_ < end; ++pos_)
            if (source_.at(pos_) == u'\n')
                ++line_;
    }

    void skipPast(const QString& end)
    {
        const qsizetype at = source_.indexOf(end, pos_ + 2);
        advance(at < 0 ? source_.size() - pos_ : at + end.size() - pos_);
    }

    // An identifier, a number (with its ' separators) or a literal's prefix.
    void readWord()
    {
        const qsizetype start = pos_;
        // Only a word that starts with a digit may contain apostrophes. Otherwise 1'000 would seem
        // to open a character literal and hide what follows it on the line.
        const bool number = source_.at(pos_).isDigit();
        while (pos_ < source_.size() && (isWordChar(source_.at(pos_)) || (number && source_.at(pos_) == u'\'')))
            advance(1);
        // A word touching a quote belongs to the literal only if it is an encoding prefix, an R,
        // or both. After any other word the main loop meets the quote and reads it as a plain
        // string. The literal is reported from the prefix on: in u"a" u"b" the gap between the
        // pieces is then just a space, and they are joined.
        static const QRegularExpression prefix(u"^(u8|u|U|L)?R?$"_s);
        if (!number && pos_ < source_.size() && source_.at(pos_) == u'"'
            && prefix.match(source_.mid(start, pos_ - start)).hasMatch())
            readString(start, source_.at(pos_ - 1) == u'R');
    }

    void readQuoted(QChar quote)
    {
        advance(1);
        // A backslash takes the next character with it, so an escaped quote doesn't end the
        // literal. A line break does, which limits a stray quote to its own line.
        while (pos_ < source_.size() && source_.at(pos_) != quote && source_.at(pos_) != u'\n')
            advance(source_.at(pos_) == u'\\' ? 2 : 1);
        advance(1);
    }

    void readString(qsizetype start, bool raw)
    {
        const int line = line_;
        const qsizetype open = pos_ + 1;
        qsizetype close;
        if (raw) {
            // Whatever stands between the quote and the parenthesis is the delimiter. For
            // R"sql(SELECT a)sql" the end searched for is )sql", so quotes inside the text don't
            // close it.
            const qsizetype paren = source_.indexOf(u'(', open);
            const QString end = u')' + source_.mid(open, paren - open) + u'"';
            close = source_.indexOf(end, paren);
            advance(close + end.size() - pos_);
            add(start, line, source_.mid(paren + 1, close - paren - 1));
        } else {
            readQuoted(u'"');
            // readQuoted stops just past the closing quote, one character after the text's end.
            // For "abc" at position 0, open is 1, pos_ becomes 5, close is 4, and three characters
            // are taken.
            close = pos_ - 1;
            add(start, line, source_.mid(open, close - open));
        }
        while (pos_ < source_.size() && isWordChar(source_.at(pos_))) // a suffix such as _s
            advance(1);
        // Set after the suffix. If _s were left in the gap, "a"_s "b" would no longer count as
        // adjacent.
        lastEnd_ = pos_;
    }

    void add(qsizetype start, int line, const QString& text)
    {
        // Only white space may lie between two pieces for them to be joined. A comma, an operator
        // or a comment starts a new literal.
        if (!found_.empty() && source_.mid(lastEnd_, start - lastEnd_).trimmed().isEmpty())
            found_.back().text += text;
        else
            found_.push_back({line, text});
    }

    const QString& source_;
    qsizetype pos_ = 0;
    int line_ = 1;
    qsizetype lastEnd_ = -1;
    std::vector<Literal> found_;
};

// SQL as this code base writes it (keywords in capitals), and the plain
// statement shapes in any letter case; ordinary sentences match neither.
bool holdsSql(const QString& text)
{
    // The dot also matches line breaks, so a SELECT finds its FROM on a later line. Fragments
    // count too: "UPDATE wsUsage SET " is caught although the column is appended at run time.
    static const QRegularExpression capitals(
        uR"(\bSELECT\b.*\bFROM\b|\bINSERT\s+(OR\s+[A-Z]+\s+)?INTO\b|\bUPDATE\s+\S+\s+SET\b|\bDELETE\s+FROM\b)"
        uR"(|\b(CREATE|DROP)\s+(UNIQUE\s+|TEMP\s+|TEMPORARY\s+)?(TABLE|INDEX|VIEW|TRIGGER)\b|\bALTER\s+TABLE\b)"
        uR"(|\b(PRAGMA|SAVEPOINT|BEGIN|COMMIT|ROLLBACK|VACUUM|REINDEX)\b|\bsqlite_\w+|\bpragma_\w+\s*\()"_s,
        QRegularExpression::DotMatchesEverythingOption);
    // With case ignored, more of the statement has to be there. "Update the settings, then set the
    // price." fails because SET must be a whole word right after one table name, and "Insert into
    // the slot" fails for want of a parenthesis.
    static const QRegularExpression shapes(
        uR"(\bselect\s+(\*|\w+(\s*,\s*\w+)*)\s+from\s+\w+|\binsert\s+into\s+\w+\s*\()"
        uR"(|\bupdate\s+\w+\s+set\s+\w+\s*=|\bdelete\s+from\s+\w+\s+where\b)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return capitals.match(text).hasMatch() || shapes.match(text).hasMatch();
}

// "file:line: text" for each literal of the source that holds SQL.
QStringList sqlLiterals(const QString& file, const QString& source)
{
    QStringList found;
    // literals() returns its list by value, so the loop may outlive the temporary scanner.
    for (const Literal& literal : LiteralScanner(source).literals())
        if (holdsSql(literal.text))
            found << u"%1:%2: %3"_s.arg(file).arg(literal.line).arg(literal.text);
    return found;
}

TEST(StatementHome, FindsSqlInLiteralsAndPassesOverSentences)
{
    struct Case {
        const char* source;
        const char* expected; // the lines found, joined by spaces
    };
    const Case cases[] = {
        {R"(f(u"SELECT * FROM Billing WHERE bID = :pID"_s);)", "1"},
        {"auto t = u\"SELECT %1, %2\"\n    \" FROM %3\"_s;", "1"},
        {"x;\nrun(u\"INSERT INTO Printers (pName) VALUES (:pName)\"_s);", "2"},
        {R"(db.run(u"UPDATE wsUsage SET "_s + column);)", "1"},
        {R"("DELETE FROM %1 WHERE %2 = :pID")", "1"},
        {R"c("CREATE TABLE t (a)" "CREATE UNIQUE INDEX i ON t (a)")c", "1"},
        {"\"DROP TABLE t\";\n\"ALTER TABLE t ADD c\";\n\"PRAGMA journal_mode = WAL\";", "1 2 3"},
        {"\"SAVEPOINT step\";\n\"BEGIN IMMEDIATE\";\n\"COMMIT\";\n\"ROLLBACK\";", "1 2 3 4"},
        {R"("SELECT seq FROM sqlite_sequence")", "1"},
        {"R\"sql(SELECT a\nFROM t)sql\";", "1"},
        {"\"insert into t (a) values (1)\";\n\"delete from t where a = 1\";", "1 2"},
        {"\"select * from Billing\";\n\"update t set a = 1\";", "1 2"},
        // Sentences, comments, character literals and number separators.
        {R"("Select the customer from the list.")", ""},
        {R"("Delete from the bill the lines you no longer need.")", ""},
        {R"("Update the settings, then set the price.")", ""},
        {R"("Insert into the slot the card you were given.")", ""},
        {R"("The bill could not be updated: the shift began before the last one was closed.")", ""},
        {"// SELECT * FROM Billing\n/* DELETE FROM Billing */", ""},
        {"c = '\"'; // \"DELETE FROM t\"", ""},
        {"n = 1'000; s = \"No shift is active!\";", ""},
    };
    for (const Case& c : cases) {
        QStringList lines;
        // Each hit reads like "f:2: INSERT ...", so field 1 between the colons is the line number.
        // This works because the file name given has no colon.
        for (const QString& hit : sqlLiterals(u"f"_s, QString::fromUtf8(c.source)))
            lines << hit.section(u':', 1, 1);
        EXPECT_EQ(lines.join(u' '), QString::fromLatin1(c.expected)) << c.source;
    }
}

TEST(StatementHome, NoSqlTextInServerOutsideTheDataStore)
{
    const QDir root(QStringLiteral(OV_SOURCE_DIR));
    // The closing slash limits the exemption to the folder itself; a neighbour whose name merely
    // begins with "datastore" is still scanned.
    const QString store = root.filePath(u"server/datastore"_s) + u'/';
    QStringList found;
    int scanned = 0;
    QDirIterator files(root.filePath(u"server"_s), {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.startsWith(store))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        found << sqlLiterals(root.relativeFilePath(path), QString::fromUtf8(file.readAll()));
        ++scanned;
    }
    // With a wrong source folder nothing would be scanned and the next check would pass without
    // having looked at anything. The lower bound turns that into a failure.
    EXPECT_GT(scanned, 100) << "the server's sources were not found under " << OV_SOURCE_DIR;
    // Hits from all files are gathered first, so one run lists every place to change.
    EXPECT_TRUE(found.isEmpty()) << "SQL belongs in server/datastore, behind a named statement:\n"
                                 << found.join(u'\n').toStdString();
}

} // namespace
} // namespace ov
