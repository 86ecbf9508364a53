/*
 * Reads a Markdown page once, line by line, in the constructor, and keeps its links and heading
 * anchors for the accessors. Fence and indentation state carries from line to line to decide what
 * is code. Headings are numbered as they come, so their order on the page matters.
 */
#include "tests/docs/MarkdownLinks.h"

#include <QHash>
#include <QRegularExpression>

namespace ov {

namespace {

QString withoutCodeSpans(const QString& line)
{
    static const QRegularExpression span(QStringLiteral("`+[^`]*`+"));
    QString text = line;
    return text.replace(span, QString());
}

} // namespace

// Each blank gives its own hyphen and they are not merged: "A & B" becomes a--b.
QString MarkdownLinks::anchorOf(const QString& heading)
{
    QString anchor;
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_')
            anchor += c;
        else if (c == u' ')
            anchor += u'-';
    }
    return anchor;
}

MarkdownLinks::MarkdownLinks(const QString& text)
{
    // A target ends at the closing bracket and holds no blank, so a link with a title after its
    // path does not match.
    static const QRegularExpression link(QStringLiteral(R"(\[[^\]]*\]\(([^)\s]+)\))"));
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s+(.*?)\\s*#*\\s*$"));
    QHash<QString, int> seen;
    bool fenced = false;
    bool previousBlank = true;
    bool inIndentedBlock = false;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().startsWith(QStringLiteral("```"))) {
            fenced = !fenced;
            continue;
        }
        // An indented line opens a code block only after a blank line; a list
        // item's wrapped lines are indented too, and are text.
        const bool indented = line.startsWith(QStringLiteral("    ")) || line.startsWith(u'\t');
        // Once open, the block lasts while lines stay indented, whatever the line before was.
        inIndentedBlock = indented && (inIndentedBlock || previousBlank);
        previousBlank = line.trimmed().isEmpty();
        if (fenced || inIndentedBlock)
            continue;
        const QRegularExpressionMatch title = heading.match(line);
        if (title.hasMatch()) {
            const QString base = anchorOf(title.captured(1));
            // The first use of a base gets no number, the second -1, the third -2.
            const int n = seen.value(base, 0);
            seen[base] = n + 1;
            m_anchors << (n == 0 ? base : base + u'-' + QString::number(n));
        }
        // Only links are read from the stripped line; a heading's code text belongs to its anchor.
        for (auto it = link.globalMatch(withoutCodeSpans(line)); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (!scheme.match(target).hasMatch())
                m_links << Link{i + 1, target};
        }
    }
}

} // namespace ov
