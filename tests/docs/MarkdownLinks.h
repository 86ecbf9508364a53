#pragma once

#include <QString>
#include <QStringList>
#include <QList>

namespace ov {

// The relative links of a Markdown page and the anchors its headings give, read
// as a Git host renders them: a link is [text](target) outside code (an indented
// or fenced block, or a `span`); a heading's anchor is its text in lower case,
// code marks and punctuation dropped, blanks made hyphens, a repeated one
// numbered (-1, -2, ...).
class MarkdownLinks
{
public:
    struct Link
    {
        int line = 0;
        QString target; // as written: a path, a path#anchor or #anchor
    };

    explicit MarkdownLinks(const QString& text);

    // Links that name no scheme (http:, mailto:, ...): those a reader follows inside the tree.
    QList<Link> relativeLinks() const { return m_links; }
    QStringList anchors() const { return m_anchors; }

    static QString anchorOf(const QString& heading);

private:
    QList<Link> m_links;
    QStringList m_anchors;
};

} // namespace ov
