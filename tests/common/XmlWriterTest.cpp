#include "common/xml/XmlWriter.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(XmlWriter, WritesCompactDocuments)
{
    XmlWriter w;
    w.start(QStringLiteral("WorkstationsStatus"));
    w.start(QStringLiteral("Workstation"));
    w.element(QStringLiteral("Name"), QStringLiteral("PC & <1>"));
    w.element(QStringLiteral("State"), QStringLiteral("0"));
    w.end();
    w.start(QStringLiteral("Empty"));
    w.end();
    EXPECT_EQ(w.text(), QStringLiteral("<WorkstationsStatus><Workstation><Name>PC &amp; &lt;1&gt;</Name>"
                                       "<State>0</State></Workstation><Empty></Empty></WorkstationsStatus>"));
}

TEST(XmlWriter, AttributesAreEscapedAndOnlyWrittenOnAnOpenStartTag)
{
    XmlWriter w;
    w.start(QStringLiteral("Field"));
    w.attribute(QStringLiteral("ID"), QStringLiteral("a\"b'c"));
    w.characters(QStringLiteral("x"));
    w.attribute(QStringLiteral("late"), QStringLiteral("ignored"));
    EXPECT_EQ(w.text(), QStringLiteral("<Field ID=\"a&quot;b&apos;c\">x</Field>"));
}

} // namespace
} // namespace ov
