// Every relative link of README.md, ARCHITECTURE.md, bench/README.md and
// docs/*.md leads to a file or folder of the tree, and a link's #anchor to a
// heading of the page it names.

#include "tests/docs/MarkdownLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::Literals::StringLiterals;

// A file that cannot be opened gives an empty text, the same as an empty file; the test over all
// pages therefore asserts that the text is not empty.
QString textOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList pages()
{
    const QDir root(QStringLiteral(OV_SOURCE_DIR));
    QStringList list{root.filePath(u"README.md"_s), root.filePath(u"ARCHITECTURE.md"_s),
                     root.filePath(u"bench/README.md"_s)};
    // Only the docs folder itself is listed, not its subfolders, and by name, so failures come in
    // a steady order.
    const QDir docs(root.filePath(u"docs"_s));
    for (const QString& name : docs.entryList({u"*.md"_s}, QDir::Files, QDir::Name))
        list << docs.filePath(name);
    return list;
}

// What is wrong with one link of the page at `from`, or nothing.
QString faultOf(const QString& from, const QString& target)
{
    // The first # splits the target: docs/server.md#ports gives the path docs/server.md and the
    // anchor ports, while #first-start gives an empty path, which stands for the page itself.
    const qsizetype hash = target.indexOf(u'#');
    const QString path = hash < 0 ? target : target.left(hash);
    const QString anchor = hash < 0 ? QString() : target.mid(hash + 1);
    // A path is taken from the folder of the page that holds the link, not from the directory the
    // test runs in.
    const QString file = path.isEmpty() ? from : QFileInfo(from).dir().filePath(path);
    // This holds for folders too, so a link to a folder passes when it has no anchor.
    if (!QFileInfo::exists(file))
        return u"leads to no file: "_s + QDir::cleanPath(file);
    if (anchor.isEmpty())
        return {};
    if (!file.endsWith(u".md"_s))
        return u"names an anchor in a page that is not Markdown"_s;
    // The comparison minds letter case, and the anchors are in lower case, so #First-Start would
    // be a fault where #first-start is none.
    if (!MarkdownLinks(textOf(file)).anchors().contains(anchor))
        return u"names no heading of "_s + QFileInfo(file).fileName();
    return {};
}

TEST(DocLinks, EveryRelativeLinkOfTheGuideAndTheDocsResolves)
{
    int links = 0;
    for (const QString& page : pages()) {
        const QString text = textOf(page);
        // Stops the test at an unreadable page, while the check on each link lets the loop go on
        // and report further faults in one run.
        ASSERT_FALSE(text.isEmpty()) << page.toStdString() << " was not read";
        for (const MarkdownLinks::Link& link : MarkdownLinks(text).relativeLinks()) {
            ++links;
            const QString fault = faultOf(page, link.target);
            EXPECT_TRUE(fault.isEmpty()) << QFileInfo(page).fileName().toStdString() << ':' << link.line << ": ("
                                         << link.target.toStdString() << ") " << fault.toStdString();
        }
    }
    // With no links at all the loop would pass without having checked anything.
    EXPECT_GT(links, 0) << "no link was found under " << OV_SOURCE_DIR;
}

struct LinkCase
{
    const char* text;
    QStringList targets;
};

TEST(DocLinks, TheReaderFindsLinksOutsideCodeOnly)
{
    // The indented cases differ only in the line before: after a blank line the four spaces open a
    // code block and the link is skipped, after a list item they continue its text and the link
    // counts.
    const LinkCase cases[] = {
        {"See [the server](docs/server.md) and [a heading](#first-start).", {u"docs/server.md"_s, u"#first-start"_s}},
        {"[a site](https://example.org/x) [mail](mailto:x@y) [here](a.md#b)", {u"a.md#b"_s}},
        {"`[NetConfig] Port` (default 9678) and `[x](not-a-link.md)`", {}},
        {"Text\n\n    [code](in-an-indented-block.md)\n", {}},
        {"- an item\n    [wrapped](in-the-item.md)\n", {u"in-the-item.md"_s}},
        {"```\n[fenced](no.md)\n```\n[after](yes.md)", {u"yes.md"_s}},
    };
    for (const LinkCase& c : cases) {
        QStringList found;
        for (const MarkdownLinks::Link& link : MarkdownLinks(QString::fromUtf8(c.text)).relativeLinks())
            found << link.target;
        // Compares the order as well as the targets.
        EXPECT_EQ(found, c.targets) << c.text;
    }
}

TEST(DocLinks, HeadingsGiveTheAnchorsAGitHostGivesThem)
{
    // The colon in "back: the" is dropped and the blank kept as one hyphen, the hyphen of
    // Open-bills stays, and the second Shifts becomes shifts-1.
    const MarkdownLinks page(u"# Orvane for Linux\n## First start\n### `Orvane`\n## Open-bills and tickets panes\n"
                             "## What the console reads back: the page command protocol\n## Shifts\n## Shifts\n"_s);
    EXPECT_EQ(page.anchors(), (QStringList{u"orvane-for-linux"_s, u"first-start"_s, u"orvane"_s,
                                           u"open-bills-and-tickets-panes"_s,
                                           u"what-the-console-reads-back-the-page-command-protocol"_s, u"shifts"_s,
                                           u"shifts-1"_s}));
}

TEST(DocLinks, ABrokenLinkIsNamed)
{
    // These checks use the real tree: moving docs/server.md or docs/pages/ovm, or renaming the
    // README's First start heading, makes them fail.
    const QString readme = QDir(QStringLiteral(OV_SOURCE_DIR)).filePath(u"README.md"_s);
    EXPECT_TRUE(faultOf(readme, u"docs/server.md"_s).isEmpty());
    EXPECT_TRUE(faultOf(readme, u"docs/pages/ovm/"_s).isEmpty());
    EXPECT_TRUE(faultOf(readme, u"#first-start"_s).isEmpty());
    EXPECT_FALSE(faultOf(readme, u"docs/no-such-page.md"_s).isEmpty());
    EXPECT_FALSE(faultOf(readme, u"#no-such-heading"_s).isEmpty());
    EXPECT_FALSE(faultOf(readme, u"docs/server.md#no-such-heading"_s).isEmpty());
}

} // namespace
} // namespace ov
