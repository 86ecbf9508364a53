#include "common/xml/XmlWriter.h"

#include <charconv>

namespace ov {

namespace {

bool needsEscape(char16_t c)
{
    return c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'';
}

// The characters XML 1.0 can carry: tab, line feed, carriage return, everything
// from the blank on but the surrogates (a pair is taken whole) and U+FFFE/U+FFFF.
bool allowedSingle(char16_t c)
{
    if (c < u' ')
        return c == u'\t' || c == u'\n' || c == u'\r';
    return !QChar::isSurrogate(c) && c != u'\xFFFE' && c != u'\xFFFF';
}

void appendEscapedChar(QString& out, QChar c)
{
    switch (c.unicode()) {
    case u'&': out += QLatin1StringView("&amp;"); break;
    case u'<': out += QLatin1StringView("&lt;"); break;
    case u'>': out += QLatin1StringView("&gt;"); break;
    case u'"': out += QLatin1StringView("&quot;"); break;
    case u'\'': out += QLatin1StringView("&apos;"); break;
    default: out += c;
    }
}

// Appends the value with the five markup characters replaced and the
// characters XML cannot carry (control characters, a surrogate without its
// partner, U+FFFE, U+FFFF) left out, so that every document stays readable
// whatever text was stored. A value without any of them (the usual case) is
// appended whole.
void appendEscaped(QString& out, QStringView value)
{
    qsizetype clean = 0;
    for (const QChar c : value) {
        if (needsEscape(c.unicode()) || !allowedSingle(c.unicode()))
            break;
        ++clean;
    }
    out += value.first(clean);
    const qsizetype size = value.size();
    for (qsizetype i = clean; i < size; ++i) {
        const QChar c = value[i];
        if (c.isHighSurrogate() && i + 1 < size && value[i + 1].isLowSurrogate()) {
            out += value.sliced(i, 2);
            ++i;
        } else if (allowedSingle(c.unicode())) {
            appendEscapedChar(out, c);
        }
    }
}

} // namespace

QString XmlWriter::escape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    appendEscaped(out, value);
    return out;
}

void XmlWriter::closeStartTag()
{
    if (startTagOpen_) {
        out_ += u'>';
        startTagOpen_ = false;
    }
}

void XmlWriter::start(const QString& name)
{
    closeStartTag();
    out_ += u'<';
    out_ += name;
    open_.append(name);
    startTagOpen_ = true;
}

void XmlWriter::attribute(const QString& name, const QString& value)
{
    if (!startTagOpen_)
        return;
    out_ += u' ';
    out_ += name;
    out_ += QLatin1StringView("=\"");
    appendEscaped(out_, value);
    out_ += u'"';
}

void XmlWriter::element(const QString& name, const QString& value)
{
    closeStartTag();
    out_ += u'<';
    out_ += name;
    out_ += u'>';
    appendEscaped(out_, value);
    out_ += QLatin1StringView("</");
    out_ += name;
    out_ += u'>';
}

void XmlWriter::number(const QString& name, long long value)
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    closeStartTag();
    out_ += u'<';
    out_ += name;
    out_ += u'>';
    out_ += QLatin1StringView(digits, written.ptr - digits);
    out_ += QLatin1StringView("</");
    out_ += name;
    out_ += u'>';
}

void XmlWriter::characters(const QString& value)
{
    closeStartTag();
    appendEscaped(out_, value);
}

void XmlWriter::raw(const QString& markup)
{
    closeStartTag();
    out_ += markup;
}

void XmlWriter::end()
{
    if (open_.isEmpty())
        return;
    const QString name = open_.takeLast();
    if (startTagOpen_) {
        // An element without content keeps the long form, as the documents always had it.
        out_ += QLatin1StringView("></");
        startTagOpen_ = false;
    } else {
        out_ += QLatin1StringView("</");
    }
    out_ += name;
    out_ += u'>';
}

void XmlWriter::endAll()
{
    while (!open_.isEmpty())
        end();
}

void XmlWriter::reserve(qsizetype characters)
{
    out_.reserve(characters);
}

QString XmlWriter::text() const
{
    XmlWriter copy = *this;
    copy.endAll();
    return copy.out_;
}

} // namespace ov
