#include "server/host/pages/engine/ScriptBridge.h"

#include "tests/support/EventLoop.h"
#include "tests/support/StoreFixture.h"

#include <QJSEngine>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

// Pages over a recordset, each run with its rows read ahead and without, on
// the same bills: what a page sees, and what it leaves in the database, must
// not differ.
class RowReadAheadTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        bridge_ = std::make_unique<ScriptBridge>(engine_);
    }

    // Forty bills: c0..c4 on PC0..PC2, no station on every seventh, and a
    // time that is no date on the twenty-fifth.
    void storeBills()
    {
        exec(u"DELETE FROM Billing"_s);
        exec(u"DELETE FROM sqlite_sequence WHERE name = 'Billing'"_s);
        exec(uR"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
                 INSERT INTO Billing (bCustomer, bWsName, bTime, bAmount, bPayment, bOpen, bIsBill, bShift)
                 SELECT 'c' || (i % 5), CASE WHEN i % 7 = 0 THEN NULL ELSE 'PC' || (i % 3) END,
                        CASE WHEN i = 25 THEN 'not a date' ELSE datetime('2026-03-01', '+' || (i * 3671) || ' seconds') END,
                        i * 125 + 5, (i % 13) * 10000, 0, -1, 1 FROM n)"_s);
    }

    // What the page gives, or its error; and the bills it leaves.
    std::string run(const QString& script, bool readAhead)
    {
        storeBills();
        bridge_->setReadAhead(readAhead);
        engine_.globalObject().setProperty(u"db"_s, bridge_->wrap(db));
        const QJSValue value = engine_.evaluate(u"(function () { "_s + script + u" })()"_s);
        bridge_->release();
        const QString seen = value.isError() ? u"Error "_s + value.property(u"number"_s).toString() + u": "_s
                                                   + value.property(u"message"_s).toString()
                                             : value.toString();
        return seen.toStdString() + " | "
               + rowsOf(u"SELECT bID, bCustomer, bWsName, bTime, bAmount, bPayment FROM Billing ORDER BY bID"_s);
    }

    // The engine needs the application first.
    struct Application {
        Application() { useQtApplication(); }
    } application_;
    QJSEngine engine_;
    std::unique_ptr<ScriptBridge> bridge_;
};

// Each page opens rs over the bills and adds what it sees to `seen`, a
// failure as its number; `read(x)` reads a field, a failure as its number.
const QString Prelude = uR"(
    var rs = db.CreateRecordset(db.CreateCommand("SELECT bID, bCustomer, bWsName, bTime, bAmount, bPayment FROM Billing ORDER BY bID"));
    var seen = [];
    function attempt(f) { try { var v = f(); return v instanceof Date ? v.toISOString() + '/' + v.getHours() : String(v); } catch (e) { return 'E' + e.number; } }
)"_s;

TEST_F(RowReadAheadTest, APageSeesAndLeavesTheSameAsWithoutReadingAhead)
{
    const QString pages[] = {
        // the usual loops, each way of reading a field
        uR"(while (!rs.EOF) { seen.push(attempt(() => rs.Fields("bID").Value), attempt(() => rs("bcustomer")),
              attempt(() => rs.Collect("BWSNAME")), attempt(() => rs.Fields(3).Value), attempt(() => rs(4)),
              attempt(() => rs.Fields.Item("bPayment").Value), attempt(() => '' + rs.Fields("bWsName")),
              attempt(() => rs.Fields("bTime") * 1));
              rs.MoveNext(); } seen.push(rs.EOF, rs.BOF, attempt(() => rs("bID")), attempt(() => rs.MoveNext()));)"_s,
        // a field kept across moves follows the recordset, and its closing; a date handed out is the page's own
        uR"(var f = rs.Fields("bTime"), n = rs.Fields("bID");
            for (var i = 0; i < 30; ++i) { var d = attempt(() => f.Value); seen.push(n.Value + '=' + d);
              try { f.Value.setFullYear(1999); } catch (e) {} rs.MoveNext(); }
            rs.Close(); seen.push(attempt(() => n.Value), attempt(() => rs.EOF), attempt(() => rs("bID")));)"_s,
        // moves in every direction between reads
        uR"(rs.MoveNext(); rs.MoveNext(); seen.push(rs("bID")); rs.MovePrevious(); seen.push(rs("bID"), rs.BOF, rs.RecordCount);
            rs.MoveLast(); seen.push(rs("bID")); rs.MoveFirst(); seen.push(rs("bID")); rs.MovePrevious();
            seen.push(rs.BOF, attempt(() => rs("bID"))); rs.MoveNext(); seen.push(rs("bID"));
            for (var i = 0; i < 20; ++i) rs.MoveNext(); seen.push(rs("bID"), rs.Fields.Count, rs.Fields(1).Name);)"_s,
        // edits while looping: a change saved by the move off its row, an update, a cancel
        uR"(while (!rs.EOF) { var id = rs("bID");
              if (id % 3 == 0) rs.Fields("bPayment").Value = id * 7;
              if (id % 5 == 0) { rs("bWsName"); rs.Fields("bWsName").Value = 'X' + id; rs.Update(); }
              if (id % 11 == 0) { rs.Fields("bCustomer").Value = 'gone'; rs.CancelUpdate(); }
              seen.push(id + ':' + rs("bPayment") + ':' + rs("bWsName") + ':' + rs("bCustomer")); rs.MoveNext(); })"_s,
        // deleting while looping, and reading the rows left from the start
        uR"(while (!rs.EOF) { if (rs("bID") % 2 == 0) { rs.Delete(); seen.push(attempt(() => rs("bID"))); }
              rs.MoveNext(); }
            rs.MoveFirst(); while (!rs.EOF) { seen.push(rs("bID")); rs.MoveNext(); } seen.push(rs.RecordCount);)"_s,
        // a row added in the middle of a loop
        uR"(for (var i = 0; i < 5; ++i) rs.MoveNext();
            rs.AddNew(); rs("bCustomer"); rs.Fields("bCustomer").Value = 'new'; rs.Fields("bAmount").Value = 1.5;
            rs.Update(); seen.push(rs("bCustomer"), rs("bAmount"), rs.EOF);
            rs.MoveNext(); seen.push(attempt(() => rs("bID")), rs.EOF);)"_s,
        // two recordsets over the same rows: one changes a row the other has read
        uR"(var other = db.CreateRecordset(db.CreateCommand("SELECT bID, bWsName FROM Billing ORDER BY bID"));
            seen.push(other("bWsName"));
            for (var i = 0; i < 3; ++i) { seen.push(rs("bWsName")); rs.Fields("bWsName").Value = 'R' + i; rs.MoveNext(); other.MoveNext(); }
            rs.MoveFirst(); for (var i = 0; i < 4; ++i) { seen.push(rs("bWsName") + '/' + other("bWsName")); rs.MoveNext(); other.MoveNext(); })"_s,
        // calls of other objects, a field given as a value, fields that are not there
        uR"(var cmd = db.CreateCommand("SELECT 1");
            for (var i = 0; i < 12; ++i) { seen.push(cmd.CommandText, attempt(() => rs("nope")), attempt(() => rs.Fields(9).Value),
              attempt(() => rs.Fields("bID", 2)), attempt(() => rs(1.5)));
              if (i == 4) seen.push(attempt(() => { rs.Fields("bPayment").Value = rs.Fields("bID"); }));
              rs.MoveNext(); }
            seen.push(rs("bPayment"));)"_s,
        // columns whose names differ only in case: a name finds the first of them
        uR"(var named = db.CreateRecordset(db.CreateCommand("SELECT bID AS id, bCustomer AS ID, bWsName AS Station FROM Billing ORDER BY bID"));
            while (!named.EOF) { seen.push(named("id"), named("ID"), named("Id"), named("station"), named("STATION"), named(1));
              named.MoveNext(); })"_s,
        // members read as values, in other spellings, with odd arguments, and as properties of functions
        uR"(var f = rs.Fields("bAmount"), m = rs.MoveNext, c = rs.Collect, fields = rs.Fields;
            seen.push(typeof rs, typeof fields, typeof f, typeof m, attempt(() => rs.eof), attempt(() => rs.Eof), attempt(() => rs.movenext()), attempt(() => rs("BID")),
              attempt(() => m()), rs("bID"), attempt(() => c("bID")), attempt(() => String(f)), attempt(() => f + 1),
              attempt(() => rs.Fields.item("bID").value), attempt(() => rs.fields("bID").Value), attempt(() => fields(0).Value),
              attempt(() => { rs.EOF = true; }), attempt(() => { f.Value = undefined; }), attempt(() => { rs.Fields = 1; }),
              attempt(() => rs(undefined)), attempt(() => rs()), attempt(() => rs.MoveNext(1)), rs("bID"),
              attempt(() => rs("bID", undefined)), attempt(() => rs.Fields.Count), attempt(() => Object.keys(rs).length),
              attempt(() => rs.MoveNext.call(rs)), rs("bID"), attempt(() => rs.Nope), attempt(() => rs.Fields("bID").Nope),
              attempt(() => rs.MoveNext.length), attempt(() => String(m)), attempt(() => rs.Collect.Nope),
              attempt(() => rs + ''), attempt(() => f.Value.getTime() === f.Value.getTime()), attempt(() => f.Value === f.Value));
            seen.push(attempt(() => { var names = []; for (var x of rs.Fields) names.push(x.Name, x.Value); return names; }));)"_s,
        // columns of every kind as they cross in batches: flags, numbers with nulls, texts mixed with numbers
        uR"(var kinds = db.CreateRecordset(db.CreateCommand("SELECT bID, bOpen, bIsBill,"
              + " CASE WHEN bID % 4 = 0 THEN NULL ELSE bAmount END AS maybe,"
              + " CASE WHEN bID % 3 = 0 THEN 'x' || bID ELSE bID END AS mixed, bWsName || '' AS station FROM Billing ORDER BY bID"));
            while (!kinds.EOF) { seen.push(kinds("bID"), kinds("bOpen"), kinds("bIsBill"), attempt(() => kinds("maybe")),
              attempt(() => kinds("mixed")), typeof kinds("mixed"), attempt(() => kinds("station")), kinds.Fields(3).Value === null);
              kinds.MoveNext(); })"_s,
        // every kind of column, each read by name in any case and by position, until past the end
        uR"(var all = db.CreateRecordset(db.CreateCommand("SELECT bID AS whole, bAmount AS money, bAmount / 7.0 AS real,"
              + " bTime AS stamp, bCustomer AS text, NULL AS blank, CASE WHEN bID % 2 = 0 THEN NULL ELSE bPayment END AS some,"
              + " X'00FF41' AS bytes, CAST(bID AS BLOB) AS idBytes FROM Billing WHERE bID <> 25 ORDER BY bID"));
            var names = ['whole', 'MONEY', 'Real', 'stamp', 'TEXT', 'Blank', 'Some', 'bytes', 'idbytes'];
            for (var i = 0; i < 45; ++i) {
              for (var k = 0; k < names.length; ++k) seen.push(attempt(() => all(names[k])), attempt(() => all(k)),
                attempt(() => all.Fields(names[k]).Value), attempt(() => typeof all(names[k])));
              seen.push(all.EOF, attempt(() => all.MoveNext())); }
            seen.push(all.EOF, all.BOF, attempt(() => all.Fields(0).Value), attempt(() => all.Collect(1)));)"_s,
        // two recordsets whose names differ only in case and order, read in turns, and again from the start
        uR"(var a = db.CreateRecordset(db.CreateCommand("SELECT bID AS one, bCustomer AS Two FROM Billing ORDER BY bID"));
            var b = db.CreateRecordset(db.CreateCommand("SELECT bCustomer AS ONE, bID AS two, bWsName AS one FROM Billing ORDER BY bID DESC"));
            for (var i = 0; i < 25; ++i) { seen.push(a("one"), a("TWO"), b("one"), b("Two"), b(2), attempt(() => a(2)));
              a.MoveNext(); b.MoveNext(); if (i == 10) { a.MoveFirst(); } }
            a.Close(); seen.push(attempt(() => a("one")), b("one"));
            var again = db.CreateRecordset(db.CreateCommand("SELECT bID AS one, bCustomer AS Two FROM Billing ORDER BY bID"));
            seen.push(again("ONE"), again("two"));
            var spelled = db.CreateRecordset(db.CreateCommand('SELECT bID AS "ΣΊΣΥΦΟΣ", bCustomer AS "Straße", bWsName AS "İd" FROM Billing ORDER BY bID'));
            for (var i = 0; i < 3; ++i) { ['ΣΊΣΥΦΟΣ', 'σίσυφος', 'σίσυφοσ', 'Straße', 'STRASSE', 'straße', 'İd', 'İD', 'i̇d', 'id'].forEach(
              function (name) { seen.push(name + '=' + attempt(() => spelled(name))); }); spelled.MoveNext(); })"_s,
        // no rows at all, beside some (read past its first, cold, reads)
        uR"(for (var i = 0; i < 6; ++i) seen.push(rs("bID"), rs("bCustomer")); var none = db.CreateRecordset(db.CreateCommand("SELECT bID FROM Billing WHERE bID < 0"));
            seen.push(none.EOF, none.BOF, attempt(() => none("bID")), attempt(() => none.MoveNext()));)"_s,
    };
    for (const QString& page : pages) {
        const std::string without = run(Prelude + page + u" return seen.join(',');"_s, false);
        const std::size_t before = bridge_->rowsReadAhead();
        EXPECT_EQ(run(Prelude + page + u" return seen.join(',');"_s, true), without) << page.toStdString();
        EXPECT_GT(bridge_->rowsReadAhead(), before) << "nothing was read ahead: " << page.toStdString();
        EXPECT_EQ(without.find("Error"), std::string::npos) << page.toStdString() << without;
    }
}

// A recordset's first few reads go to the recordset itself, the later ones
// are read ahead: statements of every kind, each read from none to a dozen
// times in every way, see the same as without reading ahead, whichever read
// the reading ahead begins at.
TEST_F(RowReadAheadTest, AStatementReadAFewTimesSeesTheSameAsWithoutReadingAhead)
{
    const QString page = uR"(
        var cnn = db.cnn, seen = [];
        function attempt(f) { try { var v = f(); return v instanceof Date ? v.toISOString() : typeof v + ':' + String(v); }
                              catch (e) { return 'E' + e.number; } }
        var statements = [
          "SELECT 1 AS one",
          "SELECT bID, bCustomer FROM Billing WHERE bID < 0",
          "SELECT bID AS Id, bCustomer AS Who, bWsName AS Station, bTime AS stamp, bAmount AS money, bAmount / 8.0 AS real,"
            + " NULL AS blank, X'00FF' AS bytes, bOpen AS flag FROM Billing WHERE bID = 7",
          "SELECT bID AS Id, bCustomer AS Who, bWsName AS Station, bTime AS stamp, bAmount AS money FROM Billing ORDER BY bID",
          "SELECT nope FROM Billing",
          "UPDATE Billing SET bPayment = bPayment + 1 WHERE bID % 4 = 0",
          "SELECT bID AS one, bCustomer AS ONE, bWsName AS \"Straße\" FROM Billing ORDER BY bID DESC",
        ];
        // Each read in turn: by name in other cases, by position, through the fields, the end, a move.
        var reads = [
          rs => rs('ID'), rs => rs('id'), rs => rs(0), rs => rs.Fields('who').Value, rs => rs.Fields(1).Value,
          rs => rs.Collect('STATION'), rs => rs('stamp'), rs => rs('MONEY'), rs => rs.EOF, rs => rs.MoveNext(),
          rs => rs('one'), rs => rs('strasse'), rs => rs('STRASSE'), rs => rs('straße'), rs => rs.Fields.Count,
          rs => rs.BOF, rs => rs('real'), rs => rs('blank'), rs => rs('bytes'), rs => rs('flag'), rs => rs(2),
        ];
        for (var s = 0; s < statements.length; ++s) {
          seen.push("S" + s);
          for (var times = 0; times <= 12; ++times) {
            var rs;
            try { rs = cnn.Execute(statements[s]); } catch (e) { seen.push(s + ' E' + e.number); break; }
            for (var k = 0; k < times; ++k)
              seen.push(attempt(() => reads[(k + times) % reads.length](rs)));
            // then moved to the end, closed, and read again
            if (times % 3 == 1) { while (attempt(() => rs.EOF) === 'boolean:false') rs.MoveNext(); seen.push(attempt(() => rs('Id'))); }
            if (times % 4 == 2) { rs.Close(); seen.push(attempt(() => rs('Id')), attempt(() => rs.EOF)); }
            if (times == 5) { var other = cnn.Execute(statements[s]); seen.push(attempt(() => other(0)), attempt(() => rs(0))); }
          }
        }
        // recordsets read once and twice, their connection closed, then opened again
        var once = cnn.Execute(statements[3]), twice = cnn.Execute(statements[3]);
        seen.push(attempt(() => once('Who')), attempt(() => twice('Who')), attempt(() => twice('Who')));
        cnn.Close();
        seen.push(attempt(() => once('Who')), attempt(() => twice('Who')), attempt(() => twice.EOF));
        cnn.Open();
        var again = cnn.Execute(statements[3]);
        for (var k = 0; k < 6; ++k) seen.push(attempt(() => again('Who')));
        return seen.join(',');)"_s;
    const std::string without = run(page, false);
    const std::size_t before = bridge_->rowsReadAhead();
    EXPECT_EQ(run(page, true), without);
    EXPECT_GT(bridge_->rowsReadAhead(), before);
    EXPECT_EQ(without.find("Error"), std::string::npos) << without;
    // What it compares: values of every kind, the end, and the failing statement.
    for (const char* seen : {"number:7", "string:c2", "number:0.088", "2026-03-01T", "object:null", "E3021", "S4,4 E"})
        EXPECT_NE(without.find(seen), std::string::npos) << seen << " in " << without;
}

// A statement read no more than a few times makes nothing to read ahead with.
TEST_F(RowReadAheadTest, AStatementReadOnceReadsNothingAhead)
{
    const std::size_t before = bridge_->rowsReadAhead();
    EXPECT_EQ(run(uR"(var n = 0; for (var i = 0; i < 50; ++i) { var rs = db.cnn.Execute("SELECT bID FROM Billing ORDER BY bID");
                      n += rs('bID') + rs(0); } return n;)"_s, true).substr(0, 3), "100");
    EXPECT_EQ(bridge_->rowsReadAhead(), before);
}

// The quick path is there at all: a recordset, its fields and a field answer
// their reads from members of their own (a page sees the same without them).
TEST_F(RowReadAheadTest, ARecordsetReadingAheadHasItsReadsAsMembersOfItsOwn)
{
    // They become its own at the first read of one of them, and stay.
    const QString page = Prelude + uR"(var own = function (o) {
            return Object.getOwnPropertyNames(o).filter(function (n) { return /^[A-Z]/.test(n); }).sort().join('/'); };
        var before = [own(rs)], fields = rs.Fields, field = fields("bID");
        before.push(own(fields), own(field));
        fields.Item; field.Value; rs.MoveNext(); rs.EOF;
        return before.join(';') + '|' + [own(rs), own(rs.Fields), own(rs.Fields("bID"))].join(';');)"_s;
    const auto seen = [&](bool readAhead) {
        const std::string all = run(page, readAhead);
        return all.substr(0, all.find(" | "));
    };
    EXPECT_EQ(seen(true), ";;|Collect/EOF/Fields/MoveNext;Item;Value");
    EXPECT_EQ(seen(false), ";;|;;");
}

} // namespace
} // namespace ov::test
