/*
 * Holds the layout of the database as data and turns it into SQL and into lookups of column kinds.
 * Small builders describe tables, indexes and views; the groups of tables are joined into one
 * list, which Schema builds on first use and then hands out unchanged. createStatements() writes
 * the CREATE statements from these definitions, and the kind lookups answer from hashes filled
 * from the same ones, so that a column is created and read back as one kind. A column added to its
 * table's list therefore reaches both.
 */
#include "server/datastore/Schema.h"

#include <QHash>

namespace ov {

namespace {

// Column builders, so that each table below reads as a list of typed names.
ColumnDefinition text(const char* name) { return {QString::fromLatin1(name), ColumnKind::Text, {}}; }
// An empty default writes no DEFAULT clause, so a new row holds NULL there until a value is set.
// Any other text goes into the SQL as it stands and must be a constant or an expression in
// parentheses.
ColumnDefinition longInt(const char* name, const char* def = "") { return {QString::fromLatin1(name), ColumnKind::Long, QString::fromLatin1(def)}; }
ColumnDefinition shortInt(const char* name, const char* def = "") { return {QString::fromLatin1(name), ColumnKind::Integer, QString::fromLatin1(def)}; }
ColumnDefinition real(const char* name, const char* def = "") { return {QString::fromLatin1(name), ColumnKind::Double, QString::fromLatin1(def)}; }
// Currency is stored as INTEGER in a STRICT table, so a default must be a whole number; with a
// fraction, inserts relying on it would fail.
ColumnDefinition money(const char* name, const char* def = "") { return {QString::fromLatin1(name), ColumnKind::Currency, QString::fromLatin1(def)}; }
ColumnDefinition date(const char* name, const char* def = "") { return {QString::fromLatin1(name), ColumnKind::Date, QString::fromLatin1(def)}; }
// Flags never read as Null: a new row is false unless told otherwise.
ColumnDefinition flag(const char* name, const char* def = "0") { return {QString::fromLatin1(name), ColumnKind::Flag, QString::fromLatin1(def)}; }

constexpr const char* Zero = "0";
// True is stored as -1, and the views below compare flags with -1, so a flag holding 1 would be
// missed by them.
constexpr const char* True = "-1";
// SQLite requires the outer parentheses around a default that is an expression. It is evaluated at
// each insert and gives local time as text with the year first, so that text order follows date
// and time.
constexpr const char* Now = "(strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))";

QStringList keys(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out << QString::fromLatin1(n);
    return out;
}

// Indexes made here are not unique. The order of the columns counts: BillingDetailsByBill, on
// bdBill and then bdServiceType, serves a search by bill alone or by both, but does not directly
// serve one by service type alone.
IndexDefinition index(const char* name, std::initializer_list<const char*> columns)
{
    return {QString::fromLatin1(name), keys(columns), false};
}

// With no primary key, equal rows can be stored side by side, and a recordset has to find the row
// it changes by all the columns it read.
TableDefinition keyless(const char* name, std::vector<ColumnDefinition> columns, std::vector<IndexDefinition> indexes = {})
{
    return {QString::fromLatin1(name), std::move(columns), {}, false, std::move(indexes)};
}

// Key names must match their column names in case too, since columnSql compares them exactly when
// it adds NOT NULL. With several names, as in wsUsage, only the combination has to be unique.
TableDefinition keyed(const char* name, QStringList key, std::vector<ColumnDefinition> columns, std::vector<IndexDefinition> indexes = {})
{
    return {QString::fromLatin1(name), std::move(columns), std::move(key), false, std::move(indexes)};
}

// The key is a Long assigned by the database, never reused while the file lives.
TableDefinition numbered(const char* name, std::vector<ColumnDefinition> columns, std::vector<IndexDefinition> indexes = {})
{
    // The key is filled in afterwards from the first column, because the columns are moved into
    // the table here. There must be at least one column, and the first must be stored as INTEGER,
    // the only type for which SQLite accepts AUTOINCREMENT.
    TableDefinition t{QString::fromLatin1(name), std::move(columns), {}, true, std::move(indexes)};
    t.key << t.columns.front().name;
    return t;
}

// A line of BillingDetails belongs to the bill whose bID it holds in bdBill. No foreign key is
// declared, so deleting a bill does not remove its lines. Amounts start at 0 and can be summed at
// once, while columns without a default, such as bShift, start as NULL.
std::vector<TableDefinition> billingTables()
{
    return {
        numbered("Billing", {
            longInt("bID"), text("bCustomer"), text("bCustomerGroup"), text("bWsName"), date("bTime"),
            money("bAmount", Zero), money("bUnroundedAmount", Zero), money("bPayment", Zero), money("bCredit", Zero),
            flag("bOpen"), flag("bIsBill"), flag("bIsLoyaltyBill"),
            money("bLPAmount", Zero), money("bLPUnroundedAmount", Zero), real("bLPPayment", Zero),
            real("bLoyaltyPoints", Zero), longInt("bShift"), text("bSite"), longInt("bSynchID", Zero),
            text("bEmployee"), longInt("bTimeLeft", Zero),
            longInt("bSentId"), longInt("bDayID"), shortInt("bServiceType"),
        }, {
            index("BillingByCustomer", {"bCustomer"}),
            index("BillingBySynchID", {"bSynchID"}),
            index("BillingByOpenState", {"bOpen", "bIsBill"}),
        }),
        numbered("BillingDetails", {
            longInt("bdID"), longInt("bdBill"), text("bdWsName"), shortInt("bdServiceType"), text("bdServiceID"),
            text("bdServiceDescription"), real("bdServiceQuantity", Zero), text("bdServiceUnit"),
            real("bdServiceTax", Zero), text("bdServiceRate"), money("bdAmount", Zero),
            money("bdUnroundedAmount", Zero), real("bdLoyaltyPoints", Zero), money("bdLPAmount", Zero),
            money("bdLPUnroundedAmount", Zero), date("bdServiceStartupTime"), text("bdSite"), longInt("bdSynchID", Zero),
        }, {
            index("BillingDetailsByBill", {"bdBill", "bdServiceType"}),
        }),
        keyless("UrlStats", {
            longInt("usBillID"), text("usCustomerID"), text("usUrl"), text("usUrlDomain"),
            text("usUrlLevel1"), text("usUrlLevel2"),
        }),
    };
}

// cID is a text key compared without regard to case, so "Ann" and "ann" are one customer and
// inserting the second fails. Among the flags here only cIsLocal starts true; cEnabled, for one,
// is false until it is set.
std::vector<TableDefinition> customerTables()
{
    return {
        keyed("Customers", keys({"cID"}), {
            text("cID"), text("cPassword"), flag("cEnabled"), money("cCredit", Zero), flag("cLoyaltyAccount"),
            money("cLoyaltyCredit", Zero), flag("cActivated"), date("cActivationDate"), longInt("cExpirationDays", Zero),
            date("cExpirationDate"), text("CGroup"), money("cTotalAmount", Zero), money("cTotalPayment", Zero),
            longInt("cTotalTime", Zero), flag("cCanChangePassword"), flag("cLoyaltyMember"),
            real("cAwardedPoints", Zero), real("cUsedPoints", Zero), longInt("cPointsExpDays", Zero),
            flag("cPointsActivated"), date("cPointsActivationDate"), date("cPointsExpirationDate"),
            real("CStartupPoints", Zero), text("cFirstName"), text("cLastName"), text("cAddress"), text("cCity"),
            text("cZipCode"), text("cTelephone"), text("cFax"), text("cNote"), date("cGenerationDate"),
            text("cPrepaidCard"), shortInt("cType", Zero), text("cSite"), longInt("cSynchID", Zero),
            flag("cIsLocal", True), longInt("cVI"),
        }, {
            index("CustomersBySynchID", {"cSynchID"}),
        }),
        numbered("CustomerAccountUpdates", {
            longInt("cauID"), text("cauCustomer"), longInt("cauSynchID", Zero), money("cauAmountBilled", Zero),
            money("cauAmountPaid", Zero), money("cauLPAmountBilled", Zero), real("cauLPAmountPaid", Zero),
            text("cauSite"), real("cauPointsAwarded", Zero),
        }, {
            index("CustomerAccountUpdatesBySynchID", {"cauSynchID"}),
        }),
        keyed("PrepaidCards", keys({"pcID"}), {text("pcID")}),
    };
}

// cgwg holds one row per pair of customer group and workstation group. The three tables after it
// repeat that pair without a key, so that a pair can have many rows there, and each has an index
// on the pair to find them together.
std::vector<TableDefinition> groupTables()
{
    return {
        keyed("CustomerGroups", keys({"cgID"}), {
            text("cgID"), flag("cgDefault"), text("cgDescription"), flag("cgActive"), money("cgCredit", Zero),
            longInt("cgExpirationDays", Zero), flag("cgCanChangePassword"), text("cgIDPattern"),
            text("cgPasswordPattern"), flag("cgLoyaltyMember"), longInt("cgPointsExpDays", Zero),
            real("cgStartupPoints", Zero), real("cgLPinPoints", Zero), shortInt("cgOpenBills", Zero),
            text("cgWindowsUserID"), text("cgWindowsUserPassword"), text("cgDomainName"),
            shortInt("cgCloseAllApp", Zero), shortInt("cgDelMyDocs", Zero), shortInt("cgDelIETemp", Zero),
            shortInt("cgDelIEHistory", Zero), flag("cgStoreURLStatistics"), flag("cgLoyaltyGroup"),
        }),
        keyed("cgwg", keys({"cgwgCustomerGroup", "cgwgWorkstationGroup"}), {
            text("cgwgCustomerGroup"), text("cgwgWorkstationGroup"), text("cgwgPrice"), money("cgwgStartup", Zero),
            money("cgwgRoundTo", Zero), text("cgwgSecurityProfile"), flag("cgwgEnabled"),
        }),
        keyless("cgwgDisallowedApplications", {
            text("cgwgdaCustomerGroup"), text("cgwgdaWorkstationGroup"), text("cgwgdaApplication"),
        }, {index("cgwgDisallowedApplicationsByGroups", {"cgwgdaCustomerGroup", "cgwgdaWorkstationGroup"})}),
        keyless("cgwgDisallowedUrls", {
            text("cgwgduCustomerGroup"), text("cgwgduWorkstationGroup"), text("cgwgduURL"),
        }, {index("cgwgDisallowedUrlsByGroups", {"cgwgduCustomerGroup", "cgwgduWorkstationGroup"})}),
        keyless("cgwgHappyHours", {
            text("cgwghhCustomerGroup"), text("cgwghhWorkstationGroup"), longInt("cgwghhWeekday"),
            longInt("cgwghhFrom"), longInt("cgwghhTo"), text("cgwghhPrice"),
        }, {index("cgwgHappyHoursByGroups", {"cgwghhCustomerGroup", "cgwghhWorkstationGroup"})}),
    };
}

// Lists with details are split into a keyed table and a keyless one whose rows carry the key of
// their parent, with an index that starts with it: LngMessages holds lID in lmLngId. The link is
// by value alone, so changing a parent's key leaves its details pointing at the old one.
std::vector<TableDefinition> catalogueTables()
{
    return {
        keyed("PriceLists", keys({"plId"}), {
            text("plId"), longInt("plTerms"), flag("plDefault"), money("plRate", Zero), longInt("plTimeInterval"),
            longInt("plIntervalType"), longInt("plIntervalStartType"), date("plStartOfDay"),
            shortInt("plStartOfMonth"), real("plLoyaltyPoints", Zero), real("plLoyaltyRate", Zero),
        }),
        keyless("PriceListDetails", {
            text("pldPriceID"), longInt("pldFrom"), longInt("pldTo"), longInt("pldTimeInterval"),
            money("pldAmount", Zero), real("pldPoints", Zero), real("pldPointsAmount", Zero),
        }, {index("PriceListDetailsByPriceList", {"pldPriceID"})}),
        keyed("SecurityProfiles", keys({"spID"}), {text("spID"), flag("spDefault"), text("spDescription")}),
        keyless("SecurityProfileDetails", {
            text("spdProfile"), text("spdGroup"), text("spdDirectory"), text("spdPolicyKey"), text("spdValue"),
        }, {index("SecurityProfileDetailsByProfile", {"spdProfile"})}),
        keyed("AdvertisementProfiles", keys({"apID"}), {
            text("apID"), flag("apDefault"), text("apDescription"), longInt("apStartAfter"),
        }),
        keyless("AdvertisementProfileDetails", {text("apdProfile"), text("apdURL"), longInt("apdDuration")},
                {index("AdvertisementProfileDetailsByProfile", {"apdProfile"})}),
        keyed("WorkstationGroups", keys({"wgID"}), {
            text("wgID"), flag("wgDefault"), text("wgDescription"), text("wgAdProfile"), text("wgDefaultLanguage"),
            flag("wgEnableMultiLanguage"), flag("wgSecure"), text("wgSecurityPassword"), text("wgSecurityProfile"),
        }),
        keyed("Workstations", keys({"wsName"}), {
            text("wsName"), flag("wsVirtual"), text("wsGroup"), text("wsAdProfile"), text("wsDefaultLanguage"),
            text("wsWinVersion"), text("wsQLTCustomerID"), text("wsSuite"),
        }),
        keyed("Applications", keys({"aID"}), {text("aID"), text("aDescription"), flag("aIgnoreClose")}),
        keyed("Services", keys({"sID"}), {
            text("sID"), shortInt("sType", Zero), text("sDescription"), money("sDefaultPrice", Zero),
            text("sDefaultPriceList"), real("sTax", Zero), text("sUnit"), text("sDevice"), real("sPoints", Zero),
            flag("sUseAsLoyaltyAward"), real("sLPinUnits", Zero), real("sLPinPoints", Zero),
        }),
        // Keyed, so that adding the machine's printers at every start does not pile them up.
        keyed("Printers", keys({"pName"}), {text("pName")}),
        keyed("Lng", keys({"lID"}), {text("lID"), flag("lIsActive"), text("lFont"), text("lCharset"), text("lWebCharset")}),
        keyless("LngMessages", {text("lmLngId"), longInt("lmMsgId"), text("lmMessage"), text("lmMsgEnglish")},
                {index("LngMessagesByLanguage", {"lmLngId", "lmMsgId"})}),
    };
}

// sOpen starts true but ssOpen starts false, so whoever inserts a session must set ssOpen for it
// to count as open. ssFrom and elTime take the moment of the insert, while ssTo stays NULL until
// set. wsUsage allows one row per shift and workstation: a second insert for the same pair fails,
// so its times are updated in place.
std::vector<TableDefinition> operationTables()
{
    return {
        numbered("Shifts", {
            longInt("sID"), shortInt("sNumber"), text("sEmploy"), date("sFrom"), date("sTo"),
            flag("sOpen", True), longInt("sTotalTime", Zero),
        }),
        keyless("ServerSessions", {
            longInt("ssShiftID"), text("ssEmployee"), flag("ssOpen"), date("ssFrom", Now), date("ssTo"),
            longInt("ssDuration", Zero),
        }, {index("ServerSessionsByShift", {"ssShiftID", "ssOpen"})}),
        keyed("wsUsage", keys({"shiftID", "wsName"}), {
            longInt("shiftID"), text("wsName"), longInt("idleTime", Zero), longInt("BillingTime", Zero),
        }),
        keyed("Employees", keys({"empID"}), {text("empID"), text("Password")}),
        keyed("PrivilegedUsers", keys({"empID"}), {text("empID"), text("Password")}),
        keyed("Options", keys({"oOptionName"}), {text("oOptionName"), text("oOPtion")}),
        keyless("EventLog", {longInt("elActiveShift"), text("elWorkstation"), text("elEvent"), date("elTime", Now)}),
        keyed("htmlPages", keys({"hpName"}), {text("hpName"), text("hpContent")}),
        keyed("WorkstationStatusFields", keys({"wsfName"}), {
            text("wsfName"), flag("wsfDisplayed"), shortInt("wsfPosition"), real("wsfWidth"),
        }),
    };
}

// QLTBillingByPostedState puts qltPosted before qltTime, so that rows of one posted state can be
// read in time order without a sort.
std::vector<TableDefinition> synchronizationTables()
{
    return {
        keyed("RecordsSynchronizationID", keys({"rsID"}), {text("rsID"), longInt("rsValue", Zero)}),
        numbered("QLTBilling", {
            longInt("ID"), longInt("qltOVBill"), money("qltAmount", Zero), text("qltCustomer"),
            text("qltCustomerGroup"), text("qltSuite"), date("qltTime"), longInt("QLTDayID"), text("qltWsName"),
            longInt("qltShift"), shortInt("qltServiceType"), text("qltServiceID"), text("qltServiceDescription"),
            real("qltServiceQuantity", Zero), text("qltServiceUnit"), money("qltServiceRate", Zero),
            money("qltPayment", Zero), flag("qltPosted"),
        }, {
            index("QLTBillingByPostedState", {"qltPosted", "qltTime"}),
            index("QLTBillingByCustomer", {"qltCustomer", "qltServiceType"}),
        }),
    };
}

std::vector<TableDefinition> allTables()
{
    std::vector<TableDefinition> all;
    // Each part is taken by value because the elements of an initializer list are const; from the
    // copy, the tables can be moved into the result.
    for (auto part : {billingTables(), customerTables(), groupTables(), catalogueTables(), operationTables(),
                      synchronizationTables()})
        for (auto& t : part)
            all.push_back(std::move(t));
    return all;
}

std::vector<ViewDefinition> allViews()
{
    // A computed column has to be listed with its kind, since it belongs to no table and cannot be
    // found by table and column. Columns a view merely passes on need no entry.
    const auto view = [](const char* name, const char* select, std::vector<ColumnDefinition> computed = {}) {
        return ViewDefinition{QString::fromLatin1(name), QString::fromLatin1(select), std::move(computed)};
    };
    // In Bills the subquery takes the line with the lowest bdID among the bill's lines of service
    // type 1, and a bill without such a line gets NULL. ActiveLanguage returns the messages of
    // each language marked active, so two active languages give both sets.
    return {
        // A bill with the minutes of its computer-use line. The cast keeps that
        // column computed, so that the rows stay writable to Billing alone.
        view("Bills",
             "SELECT Billing.*, CAST((SELECT bdServiceQuantity FROM BillingDetails"
             " WHERE bdBill = Billing.bID AND bdServiceType = 1 ORDER BY bdID LIMIT 1) AS REAL)"
             " AS bdServiceTypeQuantity FROM Billing",
             {real("bdServiceTypeQuantity")}),
        // Stored bills waiting at the desk.
        view("OpenBills", "SELECT * FROM Billing WHERE bOpen = -1 AND bIsBill = -1"),
        // Only the web pages read the next three; each is the least that its name promises.
        view("RecentBills", "SELECT * FROM Billing WHERE bIsBill = -1"),
        view("LngEnglishMessages", "SELECT * FROM LngMessages WHERE lmLngId = 'English'"),
        view("LngMessagesAll", "SELECT lmLngId, lmMsgId, lmMessage FROM LngMessages"),
        view("ActiveLanguage",
             "SELECT LngMessages.* FROM LngMessages JOIN Lng ON Lng.lID = LngMessages.lmLngId"
             " WHERE Lng.lIsActive = -1"),
    };
}

// Quoting lets a name stand even where it is an SQL keyword. The name is put in unchanged, so it
// must not contain a double quote itself.
QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

QString columnSql(const ColumnDefinition& c, const TableDefinition& t)
{
    QString sql = quoted(c.name) + u' ' + QString::fromLatin1(storageType(c.kind));
    // SQLite takes AUTOINCREMENT only on the column itself, so bID becomes "bID" INTEGER PRIMARY
    // KEY AUTOINCREMENT. The early return leaves out NOT NULL and DEFAULT, as the database
    // supplies the number.
    if (t.autonumberKey && c.name == t.key.front())
        return sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (t.key.contains(c.name))
        sql += QStringLiteral(" NOT NULL");
    // The collation belongs to the column, so comparisons, keys and indexes on it all ignore case,
    // though for ASCII letters only: ANN equals ann, but É and é differ. Dates, though stored as
    // text, do not get it.
    if (c.kind == ColumnKind::Text)
        sql += QStringLiteral(" COLLATE NOCASE");
    // The default is appended as SQL, not as a quoted string: cIsLocal ends up as "cIsLocal"
    // INTEGER DEFAULT -1.
    if (!c.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + c.defaultValue;
    return sql;
}

QString createTableSql(const TableDefinition& t)
{
    QStringList parts;
    for (const ColumnDefinition& c : t.columns)
        parts << columnSql(c, t);
    // An autonumber key is already declared on its column, and a table can have only one primary
    // key. Any other key is written here, a single column too: wsUsage gets PRIMARY KEY
    // ("shiftID", "wsName").
    if (!t.key.isEmpty() && !t.autonumberKey) {
        QStringList k;
        for (const QString& name : t.key)
            k << quoted(name);
        parts << QStringLiteral("PRIMARY KEY (") + k.join(QStringLiteral(", ")) + u')';
    }
    // STRICT makes SQLite refuse values that cannot be stored as the column's type. It also
    // accepts only a few type names, which storageType has to keep to.
    return QStringLiteral("CREATE TABLE ") + quoted(t.name) + QStringLiteral(" (\n  ")
        + parts.join(QStringLiteral(",\n  ")) + QStringLiteral("\n) STRICT");
}

// Index names share one namespace with tables and views in SQLite, so each must differ from every
// other name in the schema.
QString createIndexSql(const TableDefinition& t, const IndexDefinition& i)
{
    QStringList cols;
    for (const QString& c : i.columns)
        cols << quoted(c);
    return QStringLiteral("CREATE %1INDEX ").arg(i.unique ? QStringLiteral("UNIQUE ") : QString()) + quoted(i.name)
        + QStringLiteral(" ON ") + quoted(t.name) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
}

// Filling the catalogue and asking it both go through here; a key folded on one side only would be
// missed.
QString lower(const QString& s)
{
    return s.toLower();
}

// Table columns need the table's name in their key because column names repeat: sID is Text in
// Services but Long in Shifts.
struct KindCatalogue {
    QHash<QString, ColumnKind> tableColumns; // "table.column", lower case
    QHash<QString, ColumnKind> computed;     // "column", lower case
};

const KindCatalogue& catalogue()
{
    // Filled once, on the first lookup, and only read after that. C++ makes this initialization
    // safe when several threads arrive together.
    static const KindCatalogue c = [] {
        KindCatalogue k;
        for (const TableDefinition& t : Schema::tables())
            for (const ColumnDefinition& col : t.columns)
                k.tableColumns.insert(lower(t.name + u'.' + col.name), col.kind);
        // Computed columns are kept by name alone, so two views that give one name different kinds
        // would leave only the later kind.
        for (const ViewDefinition& v : Schema::views())
            for (const ColumnDefinition& col : v.computedColumns)
                k.computed.insert(lower(col.name), col.kind);
        return k;
    }();
    return c;
}

} // namespace

// Several kinds share a stored type: a Flag and a Currency are both INTEGER, a Date and a Text
// both TEXT. The kind can therefore not be told from the file, which is why the catalogue exists.
const char* storageType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text:
    case ColumnKind::Date: return "TEXT";
    case ColumnKind::Double: return "REAL";
    case ColumnKind::Long:
    case ColumnKind::Integer:
    case ColumnKind::Currency:
    case ColumnKind::Flag: return "INTEGER";
    }
    // Reached only when no case matches. The switch has no default, so that compilers can warn
    // when a new kind lacks a case.
    return "TEXT";
}

// The list does not change once built, so the pointers that table() gives out into it stay valid
// while the program runs.
const std::vector<TableDefinition>& Schema::tables()
{
    static const std::vector<TableDefinition> t = allTables();
    return t;
}

const std::vector<ViewDefinition>& Schema::views()
{
    static const std::vector<ViewDefinition> v = allViews();
    return v;
}

// Walks the list and gives null when nothing matches. Views are not found here, even by their
// exact name.
const TableDefinition* Schema::table(const QString& name)
{
    for (const TableDefinition& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const ViewDefinition* Schema::view(const QString& name)
{
    for (const ViewDefinition& v : views())
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

// Wants the base table, not a view: "billing" and "BAMOUNT" become "billing.bamount" and give
// Currency, while "Bills" with the same column gives nullopt.
std::optional<ColumnKind> Schema::columnKind(const QString& table, const QString& column)
{
    const auto& map = catalogue().tableColumns;
    const auto it = map.constFind(lower(table + u'.' + column));
    return it == map.cend() ? std::nullopt : std::optional<ColumnKind>(*it);
}

// Knows only the columns that views list as computed; a plain table column such as bAmount gives
// nullopt here.
std::optional<ColumnKind> Schema::computedColumnKind(const QString& column)
{
    const auto& map = catalogue().computed;
    const auto it = map.constFind(lower(column));
    return it == map.cend() ? std::nullopt : std::optional<ColumnKind>(*it);
}

// Each index follows its table, which must exist before it. Nothing says IF NOT EXISTS, so the
// statements are meant for an empty database: run a second time, they fail at the first CREATE
// TABLE.
QStringList Schema::createStatements()
{
    QStringList out;
    for (const TableDefinition& t : tables()) {
        out << createTableSql(t);
        for (const IndexDefinition& i : t.indexes)
            out << createIndexSql(t, i);
    }
    for (const ViewDefinition& v : views())
        out << QStringLiteral("CREATE VIEW ") + quoted(v.name) + QStringLiteral(" AS ") + v.select;
    return out;
}

} // namespace ov
