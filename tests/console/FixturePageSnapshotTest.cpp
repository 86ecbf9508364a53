/*
 * Replays the page snapshots stored in JSON descriptions through the page readers and compares
 * what the readers then hold with the results written beside them. Each description names its
 * page, its reader, its events and its result. The reader takes the events' snapshots in order
 * through FindSelected, and its properties are compared as text afterwards.
 */
#include "console/pages/PageElement.h"
#include "console/pagereaders/PageReaderClasses.h"
#include "console/pages/PageSnapshot.h"

#include "common/automation/Conversions.h"
#include "tests/support/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace ov::test {
namespace {

using console::PageElement;
using console::PageSnapshot;

// A file that cannot be read or parsed is reported without stopping here, since a fatal assertion
// needs a function that returns nothing; the empty object returned has no events, which ends the
// test in the caller at the latest.
QJsonObject readJson(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << path << ": " << error.errorString();
    return document.object();
}

// A property's value in the JSON's terms: Booleans as true/false, numbers and
// texts in their default text form.
QString expectedText(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.isDouble())
        return formatNumber(value.toDouble());
    // Null, arrays and objects also end here and give an empty text.
    return value.toString();
}

// Each fixture page's expected snapshots, read by its reader, give the
// result its description promises: the pages and the readers agree.
TEST(FixturePages, ExpectedSnapshotsReadAsDescribed)
{
    const QDir pages(QStringLiteral(OV_FIXTURE_PAGES));
    const QStringList descriptions = pages.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Without this an empty directory would pass with nothing checked.
    ASSERT_FALSE(descriptions.isEmpty());
    for (const QString& name : descriptions) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject description = readJson(pages.filePath(name));
        EXPECT_TRUE(pages.exists(description.value("page").toString()));
        const DispatchPtr reader = console::createPageReader(description.value("reader").toString());
        ASSERT_TRUE(reader);
        const QJsonArray events = description.value("events").toArray();
        ASSERT_FALSE(events.isEmpty());
        // One reader takes all the snapshots, so the result below is read from its state after the
        // last one.
        for (const QJsonValue& event : events) {
            const PageSnapshot snapshot = PageSnapshot::fromJson(event.toObject().value("snapshot").toObject());
            ASSERT_FALSE(snapshot.chain.isEmpty());
            ASSERT_TRUE(reader->call("FindSelected", {Variant(DispatchPtr(std::make_shared<PageElement>(snapshot)))}).ok());
        }
        const QJsonObject result = description.value("result").toObject();
        // Properties the description leaves out are not compared.
        for (auto it = result.begin(); it != result.end(); ++it) {
            const DispatchResult value = reader->get(it.key());
            ASSERT_TRUE(value.ok()) << it.key();
            EXPECT_EQ(textOf(value.value()), expectedText(it.value())) << it.key();
        }
    }
}

} // namespace
} // namespace ov::test
