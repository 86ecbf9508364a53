/*
 * Turns a page and its includes into one JavaScript function, with a table that leads each script
 * line back to its source. compile sets up a Builder, whose addFile reads and stamps a file and
 * whose addText cuts it at its tags into literals, code and includes; an include goes back through
 * resolveInclude into addFile, so its output lands where its tag stood. Whatever appends a line to
 * the script must append one entry to lines, or every later place is off. The first failure ends
 * the walk, and its reason becomes the Failure.
 */
#include "server/host/pages/engine/PageCompiler.h"

#include "server/host/web/FolderFile.h"
#include "server/host/web/WebRoot.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// Everything a tag can start with: a script block, or an include comment.
const QRegularExpression& tagPattern()
{
    // Group 1 is filled only for an include and tells the two kinds of tag apart; group 2 is the
    // include's target, which may be empty.
    static const QRegularExpression pattern(
        uR"re(<%|<!--\s*#include\s+(file|virtual)\s*=\s*"([^"]*)"\s*-->)re"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& attributePattern()
{
    // The value lies in group 2, 3 or 4 for double quotes, single quotes or none; the groups that
    // did not match read as empty.
    static const QRegularExpression pattern(uR"re((\w+)\s*=\s*(?:"([^"]*)"|'([^']*)'|(\S+)))re"_s);
    return pattern;
}

bool isScriptLanguage(const QString& name)
{
    return name.compare(u"JavaScript"_s, Qt::CaseInsensitive) == 0
        || name.compare(u"JScript"_s, Qt::CaseInsensitive) == 0;
}

// The path `relative` names from the folder `base`, each name matched to its
// folder's entries without regard to letter case, as a web path is
// ("../Inc/Util.asp" finds inc/util.asp); ".." goes up from where the path
// really is.
QString matchedPath(const QString& base, const QString& relative)
{
    QString path = base;
    for (const QString& segment : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u"."_s)
            continue;
        if (segment == u".."_s) {
            // Resolved at once, because links matter: if "link" leads to /x/y, then "link/.." is
            // /x and not the folder holding the link. canonicalFilePath is empty for a path that
            // does not exist; the plain text is kept then and left to the later resolve.
            const QString up = QFileInfo(path + u"/.."_s).canonicalFilePath();
            path = up.isEmpty() ? path + u"/.."_s : up;
            continue;
        }
        path += u'/' + WebRoot::matchEntry(path, segment);
    }
    return path;
}

int countLines(QStringView text)
{
    return int(text.count(u'\n'));
}

// Builds the script and its line table while the source files are walked.
class Builder {
public:
    Builder(const PageCompiler& compiler, CompiledPage& page, QString& error)
        : compiler_(compiler), page_(page), error_(error)
    {
    }

    bool build(const QString& pagePath)
    {
        // Taken before the first stamp: a change after it cannot pass for settled.
        readAtNs_ = FileChangeStamp::nowNs();
        page_.settled = true;
        page_.files << pagePath;
        page_.script = u"(function () {\n"_s;
        page_.lines.push_back(SourceLine{0, 1});
        if (!addFile(0))
            return false;
        page_.script += u"})"_s;
        page_.lines.push_back(SourceLine{0, currentLastLine_});
        return true;
    }

private:
    // Returns false so that a caller can record the reason and leave in one statement.
    bool fail(const QString& reason)
    {
        error_ = reason;
        return false;
    }

    bool addFile(int fileIndex)
    {
        const QString path = page_.files[fileIndex];
        // Read after the stamp was taken: a change in between gives the next look another stamp.
        const std::optional<FileChangeStamp> stamp = FileChangeStamp::of(path);
        if (!stamp)
            return fail(u"cannot read "_s + path);
        const Expected<QByteArray, QString> bytes = readFile(fileIndex);
        if (!bytes)
            return fail(u"cannot read "_s + bytes.error());
        // Pushed before the text is walked, as the text may bring in includes with stamps of their
        // own; this keeps stamps[n] beside files[n].
        page_.stamps.push_back(*stamp);
        // One file changed too recently makes the whole page unsettled, and no later file can set
        // it back.
        page_.settled = page_.settled && stamp->settledAt(readAtNs_);
        QString text = QString::fromUtf8(*bytes);
        // A byte order mark left in front would become literal text and be sent ahead of the page.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // Holds the chain of files open at this moment, for the cycle check; the entry is taken
        // off again once the file's text is done.
        including_ << path;
        const bool ok = addText(fileIndex, text);
        including_.removeLast();
        // Set after the includes inside have set theirs, so at the end it holds the page's own
        // last line.
        currentLastLine_ = countLines(text) + 1;
        return ok;
    }

    // A page and its includes are read from the root down, never through a link out of it.
    Expected<QByteArray, QString> readFile(int fileIndex) const
    {
        return FolderFile(compiler_.root()).read(page_.files[fileIndex]);
    }

    bool addText(int fileIndex, const QString& text)
    {
        qsizetype position = 0;
        int line = 1;
        auto match = tagPattern().match(text, position);
        while (match.hasMatch()) {
            const qsizetype start = match.capturedStart();
            addLiteral(QStringView(text).mid(position, start - position), fileIndex, line);
            line += countLines(QStringView(text).mid(position, start - position));
            if (match.capturedLength(1) > 0) {
                if (!addInclude(fileIndex, line, match.captured(1), match.captured(2)))
                    return false;
                position = match.capturedEnd();
            } else {
                // The search starts behind the opening mark, so the "%" of "<%>" cannot also close
                // it. The first "%>" ends the block even inside a script string or comment.
                const qsizetype end = text.indexOf(u"%>"_s, start + 2);
                if (end < 0)
                    return fail(page_.files[fileIndex] + u':' + QString::number(line) + u": unclosed <%"_s);
                if (!addScript(QStringView(text).mid(start + 2, end - start - 2), fileIndex, line))
                    return false;
                position = end + 2;
            }
            // Counts the breaks within the tag itself; those of an included file belong to its own
            // count and do not shift this one.
            line += countLines(QStringView(text).mid(start, position - start));
            match = tagPattern().match(text, position);
        }
        addLiteral(QStringView(text).mid(position), fileIndex, line);
        return true;
    }

    void addLiteral(QStringView text, int fileIndex, int line)
    {
        if (text.isEmpty())
            return;
        // The number is taken before the text is appended, so it is the index the text is about to
        // get. However many lines the text has, the call is one script line, placed where the text
        // begins.
        page_.script += u"__ovLiteral("_s + QString::number(page_.literals.size()) + u");\n"_s;
        page_.literals << text.toString();
        page_.lines.push_back(SourceLine{fileIndex, line});
    }

    bool addScript(QStringView body, int fileIndex, int line)
    {
        if (body.startsWith(u'@'))
            return addDirective(body.mid(1), fileIndex, line);
        if (body.startsWith(u'=')) {
            // The break before ");" keeps a line comment at the end of the expression from hiding
            // the bracket.
            addCode(u"Response.Write("_s + body.mid(1).toString() + u"\n);"_s, fileIndex, line);
            return true;
        }
        addCode(body.toString(), fileIndex, line);
        return true;
    }

    // Each line of code keeps its source line; the closing break of a block
    // keeps a trailing line comment from swallowing what follows.
    void addCode(const QString& code, int fileIndex, int line)
    {
        page_.script += code;
        page_.script += u'\n';
        const int count = countLines(code) + 1;
        for (int i = 0; i < count; ++i)
            page_.lines.push_back(SourceLine{fileIndex, line + std::min(i, countLines(code))});
    }

    // Writes nothing to the script and so adds no table entry. Attributes other than Language are
    // passed over, and a directive without one is accepted.
    bool addDirective(QStringView body, int fileIndex, int line)
    {
        auto attributes = attributePattern().globalMatch(body.toString());
        while (attributes.hasNext()) {
            const auto attribute = attributes.next();
            if (attribute.captured(1).compare(u"Language"_s, Qt::CaseInsensitive) != 0)
                continue;
            // At most one of the three groups holds text, so joining them gives the value however
            // it was quoted.
            QString value = attribute.captured(2) + attribute.captured(3) + attribute.captured(4);
            if (!isScriptLanguage(value))
                return fail(page_.files[fileIndex] + u':' + QString::number(line) + u": the language "_s + value
                            + u" is not supported"_s);
        }
        return true;
    }

    bool addInclude(int fileIndex, int line, const QString& kind, const QString& target)
    {
        const QString where = page_.files[fileIndex] + u':' + QString::number(line) + u": "_s;
        const Expected<QString, QString> resolved = compiler_.resolveInclude(page_.files[fileIndex], kind, target);
        if (!resolved)
            return fail(where + u"include refused: "_s + target + u": "_s + resolved.error());
        const QString path = *resolved;
        // Only files still being walked count: A including B including A is refused, while a page
        // may include the same file twice in a row and then lists and stamps it twice.
        if (including_.contains(path))
            return fail(where + u"include cycle: "_s + target);
        page_.files << path;
        return addFile(int(page_.files.size() - 1));
    }

    const PageCompiler& compiler_;
    CompiledPage& page_;
    QString& error_;
    QStringList including_;
    int currentLastLine_ = 1;
    qint64 readAtNs_ = 0;
};

} // namespace

// The real path of the root, with links resolved; it is empty when the folder does not exist.
PageCompiler::PageCompiler(const QString& root) : root_(QFileInfo(root).canonicalFilePath()) {}

Expected<CompiledPage> PageCompiler::compile(const QString& pagePath) const
{
    CompiledPage page;
    QString reason;
    // The page is handed out only after a complete build; a half-written one is dropped with this
    // call.
    if (!Builder(*this, page, reason).build(pagePath))
        return Unexpected(Failure{CompileError, pagePath, reason});
    return page;
}

// Gives the real path of an include's target or the reason it is refused. The kind picks the base
// folder: from /w/a/p.asp with root /w, "inc/u.asp" starts at /w/a as file and at /w as virtual.
Expected<QString, QString> PageCompiler::resolveInclude(const QString& includingFile, const QString& kind,
                                                       const QString& target) const
{
    if (target.isEmpty())
        return Unexpected(u"it names no file"_s);
    if (target.contains(u'\\'))
        return Unexpected(u"a backslash is no folder separator here, \"/\" is"_s);
    const bool isVirtual = kind.compare(u"virtual"_s, Qt::CaseInsensitive) == 0;
    if (!isVirtual && target.startsWith(u'/'))
        return Unexpected(u"file= names a file from the including page's folder; virtual= names one from the html folder"_s);
    const QString base = isVirtual ? root_ : QFileInfo(includingFile).absolutePath();
    // A virtual target may start with "/" or not; both are taken from the root.
    const QString relative = isVirtual && target.startsWith(u'/') ? target.mid(1) : target;
    // Letter case is matched first, because resolve then works on the names as they are on disk;
    // its refusal is passed on unchanged.
    const Expected<QString, QString> real = FolderFile(root_).resolve(matchedPath(base, relative));
    if (!real)
        return real;
    // A folder can resolve too, but has no text to include.
    if (!QFileInfo(*real).isFile())
        return Unexpected(*real + u": it is not a file"_s);
    return real;
}

} // namespace ov
