// A page's memory limit counts what the page holds, not the statements it ran
// that gave no rows.
#include "tests/server/host/pages/StorePages.h"

#include "common/settings/RegistryModule.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

class PageMemoryLimit : public test::StorePages {
protected:
    void limitTo(int megabytes)
    {
        RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"300"_s);
        RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptHeapLimitMB"_s, QString::number(megabytes));
        startEngine();
    }
};

// The default limit (256 MB) takes a page of 25,000 one-row UPDATEs; here
// 3,000 of them, in each form a page writes one, meet an 8 MB limit: under
// 3 KB each, where the default gives every one of the 25,000 10 KB.
TEST_F(PageMemoryLimit, StatementsThatGaveNoRowsAreNotHeldAgainstAPage)
{
    ASSERT_TRUE(db->cnn->executeScript(u"INSERT INTO Employees (empID, Password) VALUES ('ann', 'x')"_s));
    limitTo(8);
    const char* forms[] = {
        "cn.Execute(\"UPDATE Employees SET Password = 'p\" + i + \"' WHERE empID = 'ann'\");",
        "db.CreateRecordset(db.CreateCommand(\"UPDATE Employees SET Password = 'q\" + i + \"' WHERE empID = 'ann'\"));",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        const QByteArray page = "<% var db = Orvane.OVDatabase(); var cn = db.cnn;\n"
                                "for (var i = 0; i < 3000; ++i) { " + QByteArray(form) + " } %>done";
        EXPECT_EQ(run(u"ovm/points.asp"_s, page), 200) << said;
        EXPECT_EQ(body, "done");
    }
    EXPECT_EQ(db->cnn->execute(u"SELECT Password FROM Employees WHERE empID = 'ann'"_s)->value(0), Variant(u"q2999"_s));
}

} // namespace
} // namespace ov
