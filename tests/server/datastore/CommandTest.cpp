#include "tests/support/StoreFixture.h"

namespace ov::test {
namespace {

using CommandTest = StoreFixture;

TEST_F(CommandTest, ParametersAreMatchedWithoutRegardToCaseAndARepeatedNameIsOneParameter)
{
    auto cmd = db->CreateCommand(q("INSERT INTO BillingDetails (bdBill, bdAmount, bdUnroundedAmount) "
                                   "VALUES (:pID, :pAmount, :pAMOUNT)"));
    EXPECT_EQ(cmd->parameterNames(), QStringList({q("pID"), q("pAmount")}));
    ASSERT_TRUE(cmd->setParameter(q("pId"), ParameterType::Long, 7));
    ASSERT_TRUE(cmd->setParameter(q("pamount"), ParameterType::Currency, 2.5));
    ASSERT_TRUE(cmd->execute()) << cmd->lastError().toString().toStdString();

    auto rs = read(q("SELECT * FROM BillingDetails WHERE bdBill = :pBill"), {{q("pBill"), ParameterType::Long, 7}});
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(q("bdAmount")), Variant(Currency::fromRaw(25000)));
    EXPECT_EQ(rs->value(q("bdUnroundedAmount")), Variant(Currency::fromRaw(25000)));
}

TEST_F(CommandTest, AStatementWithAParameterLeftWithoutValueFailsAndWritesNothing)
{
    auto cmd = db->CreateCommand(q("INSERT INTO Options (oOptionName, oOPtion) VALUES (:pName, :pValue)"));
    ASSERT_TRUE(cmd->setParameter(q("pName"), ParameterType::Text, q("DefaultUser")));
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
    EXPECT_FALSE(cmd->setParameter(q("pBill"), ParameterType::Long, 1));
    EXPECT_EQ(cmd->lastError().code, StoreErrors::ItemNotFound);

    struct Case { ParameterType type; Variant value; };
    const Case refused[] = {
        {ParameterType::Long, Variant(q("abc"))},
        {ParameterType::Long, Variant(3.0e10)},
        {ParameterType::Integer, Variant(std::int32_t{40000})},
        {ParameterType::Date, Variant(q("not a date"))},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(cmd->setParameter(q("pID"), c.type, c.value)) << textOf(c.value).toStdString();
        EXPECT_TRUE(cmd->parameterValue(q("pID")).isEmpty());
    }
}

// A value the parameter's type cannot take is the run's failure, not a value
// that seems never to have been given: an amount out of range says so.
TEST_F(CommandTest, AValueOutOfRangeFailsTheRunAsOutOfRange)
{
    auto cmd = db->CreateCommand(q("INSERT INTO BillingDetails (bdBill, bdAmount) VALUES (:pBill, :pAmount)"));
    ASSERT_TRUE(cmd->setParameter(q("pBill"), ParameterType::Long, 1));
    EXPECT_FALSE(cmd->setParameter(q("pAmount"), ParameterType::Currency, 1e20));
    EXPECT_EQ(cmd->lastError().code, StoreErrors::Overflow);
    EXPECT_FALSE(cmd->execute());
    EXPECT_EQ(cmd->lastError().code, StoreErrors::Overflow);
    EXPECT_EQ(cmd->lastError().description, q("The value 1E+20 is out of range for the parameter 'pAmount'."));
    EXPECT_EQ(read(q("SELECT * FROM BillingDetails"))->recordCount(), 0);

    // A value that takes the type afterwards is run as usual.
    ASSERT_TRUE(cmd->setParameter(q("pAmount"), ParameterType::Currency, 2.5));
    EXPECT_TRUE(cmd->execute()) << cmd->lastError().toString().toStdString();
}

TEST_F(CommandTest, RowLimitsAreBoundNotWritten)
{
    for (int i = 0; i < 5; ++i)
        exec(q("INSERT INTO Billing (bSynchID) VALUES (:pSID)"), {{q("pSID"), ParameterType::Long, i + 1}});
    auto cmd = db->CreateCommand(q("SELECT * FROM Billing WHERE bSynchID > :pSynchID ORDER BY bSynchID LIMIT :pTop"));
    cmd->setParameters({{q("pSynchID"), ParameterType::Long, 1}, {q("pTop"), ParameterType::Long, 2}});
    auto rs = db->CreateRecordset(cmd);
    ASSERT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->value(q("bSynchID")), Variant(std::int32_t{2}));
}

TEST_F(CommandTest, ValuesAreStoredInTheFormOfTheirBindingType)
{
    const auto when = *AutomationDate::fromCivil(2024, 2, 29, 13, 5, 9);
    exec(q("INSERT INTO Shifts (sNumber, sFrom, sOpen) VALUES (:pNumber, :pFrom, :pOpen)"),
         {{q("pNumber"), ParameterType::Integer, q("3")},
          {q("pFrom"), ParameterType::Date, when},
          {q("pOpen"), ParameterType::Boolean, true}});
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
    const Case cases[] = {{2.00025, 20002}, {2.00035, 20004}, {-2.00025, -20002}, {0.00005, 0}, {19.99, 199900}};
    for (const Case& c : cases) {
        exec(q("DELETE FROM Services"));
        exec(q("INSERT INTO Services (sID, sDefaultPrice) VALUES ('s', :pPrice)"),
             {{q("pPrice"), ParameterType::Currency, c.given}});
        EXPECT_EQ(read(q("SELECT sDefaultPrice FROM Services"))->value(0), Variant(Currency::fromRaw(c.stored)))
            << c.given;
    }
}

// A write the gate refuses (the server stops) fails with that reason, never
// with the engine's own text for a statement it never ran ("not an error").
TEST_F(CommandTest, AWriteTheGateRefusesSaysTheServerIsStopping)
{
    db->cnn->setWriteGate([](const std::function<void()>&) { return false; });
    const QString insert = q("INSERT INTO Options (oOptionName, oOPtion) VALUES ('a', 'b')");
    EXPECT_FALSE(db->cnn->executeStatement(insert));
    EXPECT_TRUE(db->cnn->lastError().description.startsWith(q("The server is stopping")))
        << db->cnn->lastError().toString().toStdString();
    auto cmd = db->CreateCommand(insert);
    EXPECT_FALSE(cmd->execute());
    EXPECT_TRUE(cmd->lastError().description.startsWith(q("The server is stopping")))
        << cmd->lastError().toString().toStdString();
    // A read still passes, and says nothing of the refusal before it.
    EXPECT_EQ(read(q("SELECT * FROM Options"))->recordCount(), 0);
    db->cnn->setWriteGate({});
    EXPECT_TRUE(db->cnn->executeStatement(insert)) << db->cnn->lastError().toString().toStdString();
}

} // namespace
} // namespace ov::test
