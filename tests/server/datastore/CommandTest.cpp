/*
 * Follows a statement from its text to the store: CreateCommand finds the named parameters,
 * setParameter converts each value to its binding type, and execute or CreateRecordset runs the
 * outcome. A value that is missing or refused has to stop the run before anything is written, with
 * the reason kept as the command's last error. What was stored is read back through a recordset or
 * by a raw query. The last two tests reach the parameters late-bound, by member name through get,
 * let and call.
 */
#include "tests/support/StoreFixture.h"

namespace ov::test {
namespace {

using CommandTest = StoreFixture;

TEST_F(CommandTest, ParametersAreMatchedWithoutRegardToCaseAndARepeatedNameIsOneParameter)
{
    auto cmd = db->CreateCommand(q("INSERT INTO BillingDetails (bdBill, bdAmount, bdUnroundedAmount) "
                                   "VALUES (:pID, :pAmount, :pAMOUNT)"));
    // The two spellings of the amount are one parameter, listed under the one that comes first in
    // the text.
    EXPECT_EQ(cmd->parameterNames(), QStringList({q("pID"), q("pAmount")}));
    ASSERT_TRUE(cmd->setParameter(q("pId"), ParameterType::Long, 7));
    ASSERT_TRUE(cmd->setParameter(q("pamount"), ParameterType::Currency, 2.5));
    ASSERT_TRUE(cmd->execute()) << cmd->lastError().toString().toStdString();

    auto rs = read(q("SELECT * FROM BillingDetails WHERE bdBill = :pBill"), {{q("pBill"), ParameterType::Long, 7}});
    ASSERT_EQ(rs->recordCount(), 1);
    // Currency counts ten-thousandths, so 2.5 is 25000 raw. The single value given has to reach
    // both columns.
    EXPECT_EQ(rs->value(q("bdAmount")), Variant(Currency::fromRaw(25000)));
    EXPECT_EQ(rs->value(q("bdUnroundedAmount")), Variant(Currency::fromRaw(25000)));
}

TEST_F(CommandTest, AStatementWithAParameterLeftWithoutValueFailsAndWritesNothing)
{
    auto cmd = db->CreateCommand(q("INSERT INTO Options (oOptionName, oOPtion) VALUES (:pName, :pValue)"));
    ASSERT_TRUE(cmd->setParameter(q("pName"), ParameterType::Text, q("DefaultUser")));
    // pValue was never given. The run must fail and name it, and must not store NULL in its place.
    EXPECT_FALSE(cmd->execute());
    EXPECT_EQ(cmd->lastError().code, StoreErrors::MissingParameterValue);
    EXPECT_TRUE(cmd->lastError().description.contains(q("pValue")));
    EXPECT_EQ(read(q("SELECT * FROM Options"))->recordCount(), 0);

    // The same holds for a reader: it does not open.
    auto reader = db->CreateCommand(q("SELECT * FROM Options WHERE oOptionName = :pOptionName"));
    EXPECT_FALSE(db->CreateRecordset(reader)->isOpen());
}

TEST_F(CommandTest, AParameterTheTextDoesNotHoldOrAValueItsTypeCannotTakeIsRefused)
{
    auto cmd = db->CreateCommand(q("SELECT * FROM Billing WHERE bID = :pID"));
    // The name is checked against the statement when the value is given, so a misspelt parameter
    // shows up here and not at the run.
    EXPECT_FALSE(cmd->setParameter(q("pBill"), ParameterType::Long, 1));
    EXPECT_EQ(cmd->lastError().code, StoreErrors::ItemNotFound);

    struct Case { ParameterType type; Variant value; };
    // The numbers are past their type's range: 3.0e10 is above the 32-bit maximum 2147483647 and
    // 40000 above the 16-bit maximum 32767.
    const Case refused[] = {
        {ParameterType::Long, Variant(q("abc"))},
        {ParameterType::Long, Variant(3.0e10)},
        {ParameterType::Integer, Variant(std::int32_t{40000})},
        {ParameterType::Date, Variant(q("not a date"))},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(cmd->setParameter(q("pID"), c.type, c.value)) << textOf(c.value).toStdString();
        // The refused value must not stay behind, in whole or cut to fit.
        EXPECT_TRUE(cmd->parameterValue(q("pID")).isEmpty());
    }
}

// A value the parameter's type cannot take is the run's failure, not a value
// that seems never to have been given: an amount out of range says so.
TEST_F(CommandTest, AValueOutOfRangeFailsTheRunAsOutOfRange)
{
    auto cmd = db->CreateCommand(q("INSERT INTO BillingDetails (bdBill, bdAmount) VALUES (:pBill, :pAmount)"));
    ASSERT_TRUE(cmd->setParameter(q("pBill"), ParameterType::Long, 1));
    // Currency ends near 9.2e14, far below 1e20.
    EXPECT_FALSE(cmd->setParameter(q("pAmount"), ParameterType::Currency, 1e20));
    EXPECT_EQ(cmd->lastError().code, StoreErrors::Overflow);
    EXPECT_FALSE(cmd->execute());
    // The command remembers why the value was refused. Without that, the run would report a
    // missing value and hide the real cause.
    EXPECT_EQ(cmd->lastError().code, StoreErrors::Overflow);
    EXPECT_EQ(cmd->lastError().description, q("The value 1E+20 is out of range for the parameter 'pAmount'."));
    EXPECT_EQ(read(q("SELECT * FROM BillingDetails"))->recordCount(), 0);

    // A value that takes the type afterwards is run as usual.
    ASSERT_TRUE(cmd->setParameter(q("pAmount"), ParameterType::Currency, 2.5));
    // An accepted value replaces the remembered failure, so the same command can be used again.
    EXPECT_TRUE(cmd->execute()) << cmd->lastError().toString().toStdString();
}

TEST_F(CommandTest, RowLimitsAreBoundNotWritten)
{
    for (int i = 0; i < 5; ++i)
        exec(q("INSERT INTO Billing (bSynchID) VALUES (:pSID)"), {{q("pSID"), ParameterType::Long, i + 1}});
    // The limit is a parameter like the others. With sync ids 1 to 5, the rows above 1 start at 2,
    // and a limit of 2 keeps 2 and 3.
    auto cmd = db->CreateCommand(q("SELECT * FROM Billing WHERE bSynchID > :pSynchID ORDER BY bSynchID LIMIT :pTop"));
    cmd->setParameters({{q("pSynchID"), ParameterType::Long, 1}, {q("pTop"), ParameterType::Long, 2}});
    auto rs = db->CreateRecordset(cmd);
    ASSERT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->value(q("bSynchID")), Variant(std::int32_t{2}));
}

TEST_F(CommandTest, ValuesAreStoredInTheFormOfTheirBindingType)
{
    const auto when = *AutomationDate::fromCivil(2024, 2, 29, 13, 5, 9);
    // The number is given as the text "3" on purpose: the binding type, not the type of the value,
    // decides what is stored.
    exec(q("INSERT INTO Shifts (sNumber, sFrom, sOpen) VALUES (:pNumber, :pFrom, :pOpen)"),
         {{q("pNumber"), ParameterType::Integer, q("3")},
          {q("pFrom"), ParameterType::Date, when},
          {q("pOpen"), ParameterType::Boolean, true}});
    // Reads the stored form itself. Joining with an empty text or adding 0 makes the column an
    // expression, which has no declared type in SQLite, so the date comes back as text and the
    // flag as -1.
    auto raw = db->cnn->execute(q("SELECT typeof(sNumber), sFrom || '', sOpen + 0 FROM Shifts"));
    EXPECT_EQ(raw->value(0), Variant(q("integer")));
    EXPECT_EQ(raw->value(1), Variant(q("2024-02-29 13:05:09")));
    EXPECT_EQ(raw->value(2), Variant(std::int32_t{-1}));

    auto rs = read(q("SELECT * FROM Shifts"));
    EXPECT_EQ(rs->value(q("sFrom")), Variant(when));
    EXPECT_EQ(rs->value(q("sOpen")), Variant(true));
    EXPECT_EQ(rs->value(q("sNumber")), Variant(std::int16_t{3}));
}

TEST_F(CommandTest, ADoubleBoundAsCurrencyRoundsHalfToEven)
{
    struct Case { double given; std::int64_t stored; };
    // In ten-thousandths 2.00025 is 20002.5 and goes to the even 20002, while 2.00035 is 20003.5
    // and goes to 20004. Rounding halves up would give 20003 for the first. 19.99 is no tie and
    // comes out as 199900.
    const Case cases[] = {{2.00025, 20002}, {2.00035, 20004}, {-2.00025, -20002}, {0.00005, 0}, {19.99, 199900}};
    for (const Case& c : cases) {
        // Clears the previous case's row, so the read below finds just the price stored by this
        // one.
        exec(q("DELETE FROM Services"));
        exec(q("INSERT INTO Services (sID, sDefaultPrice) VALUES ('s', :pPrice)"),
             {{q("pPrice"), ParameterType::Currency, c.given}});
        EXPECT_EQ(read(q("SELECT sDefaultPrice FROM Services"))->value(0), Variant(Currency::fromRaw(c.stored)))
            << c.given;
    }
}

// A late-bound caller gives a statement's parameters their values through
// cmd.Parameters: by name in any case or by position, each parameter's Value
// (also its default member). A text with quotes stays one value.
TEST_F(CommandTest, ALateBoundCallerGivesParametersThroughTheParametersCollection)
{
    exec(q("INSERT INTO Customers (cID, cLastName) VALUES ('oneil', 'O''Neil'), ('neil', 'Neil')"));
    const CommandPtr cmd = db->CreateCommand(q("UPDATE Customers SET cNote = :note WHERE cLastName = :lastName"));
    const DispatchPtr parameters = cmd->get(q("Parameters")).value().asObject();
    ASSERT_TRUE(parameters);
    EXPECT_EQ(parameters->get(q("Count")).value(), Variant(std::int32_t(2)));

    // Positions count from 0 in the order of the text, so 2 is already past the end, and -1 does
    // not wrap round to the last parameter. Names are taken as written after the colon, so "pNote"
    // does not find "note".
    const struct {
        Variant key;
        const char* name; // nullptr: there is none
    } lookups[] = {
        {Variant(q("note")), "note"},           {Variant(q("LASTNAME")), "lastName"},
        {Variant(std::int32_t(0)), "note"},     {Variant(std::int32_t(1)), "lastName"},
        {Variant(q("pNote")), nullptr},         {Variant(std::int32_t(2)), nullptr},
        {Variant(std::int32_t(-1)), nullptr},
    };
    for (const auto& l : lookups) {
        // Asking the collection for an item and passing the key straight to Parameters must give
        // the same answer, for hits as well as misses.
        for (const DispatchResult& found : {parameters->get(q("Item"), {l.key}), cmd->get(q("Parameters"), {l.key})}) {
            if (!l.name) {
                EXPECT_EQ(found.error().code, StoreErrors::ItemNotFound) << textOf(l.key).toStdString();
                continue;
            }
            ASSERT_TRUE(found.ok()) << found.error().toString().toStdString();
            EXPECT_EQ(found.value().asObject()->get(q("Name")).value(), Variant(q(l.name)));
        }
    }

    // The two parameters are fetched by different routes, yet both must set values on the same
    // command for the update below to work.
    const DispatchPtr note = cmd->get(q("Parameters"), {Variant(q("note"))}).value().asObject();
    const DispatchPtr lastName = parameters->get(q("Item"), {Variant(q("lastname"))}).value().asObject();
    ASSERT_TRUE(note->let(q("Value"), Variant(q("asked for O'Neil's receipt"))).ok());
    ASSERT_TRUE(lastName->let(QString(), Variant(q("O'Neil"))).ok()); // the default member
    EXPECT_EQ(lastName->get(q("Value")).value(), Variant(q("O'Neil")));
    // A value no column holds is refused where it is given.
    EXPECT_EQ(note->let(q("Value"), Variant(DispatchPtr(parameters))).error().code, StoreErrors::TypeMismatch);
    // Given anew after the refusal, so the run does not rest on what a refused value leaves
    // behind.
    ASSERT_TRUE(note->let(q("Value"), Variant(q("asked for O'Neil's receipt"))).ok());
    const DispatchResult ran = cmd->call(q("Execute"));
    ASSERT_TRUE(ran.ok()) << ran.error().toString().toStdString();
    // Only the customer whose last name is exactly O'Neil gets the note; neil keeps an empty one.
    EXPECT_EQ(rowsOf(q("SELECT cID, cNote FROM Customers ORDER BY cID")), "neil,;oneil,asked for O'Neil's receipt");
}

// A statement that does not compile has no parameters to give: a look-up
// fails with the engine's own number and text.
TEST_F(CommandTest, AStatementThatDoesNotCompileHasNoParameters)
{
    // SELEC is misspelt on purpose, so the engine rejects the statement even though its text
    // contains :id.
    const CommandPtr cmd = db->CreateCommand(q("SELEC cID FROM Customers WHERE cID = :id"));
    const DispatchPtr parameters = cmd->get(q("Parameters")).value().asObject();
    // Asking for the count does not fail; it just reports 0. The reason comes out when a parameter
    // is looked up.
    EXPECT_EQ(parameters->get(q("Count")).value(), Variant(std::int32_t(0)));
    const DispatchResult found = parameters->get(q("Item"), {Variant(q("id"))});
    // The engine's error must come through here. ItemNotFound would send the caller looking for a
    // wrong parameter name when the statement itself is at fault.
    EXPECT_EQ(found.error().code, SQLITE_ERROR);
    EXPECT_TRUE(found.error().description.contains(q("syntax error"))) << found.error().toString().toStdString();
}

} // namespace
} // namespace ov::test
