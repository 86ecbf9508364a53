#include "common/xml/XmlWriter.h"

namespace ov {

QString XmlWriter::escape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&apos;"); break;
        default: out += c;
        }
    }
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
    out_ += u'<' + name;
    open_.append(name);
    startTagOpen_ = true;
}

void XmlWriter::attribute(const QString& name, const QString& value)
{
    if (startTagOpen_)
        out_ += u' ' + name + QStringLiteral("=\"") + escape(value) + u'"';
}

void XmlWriter::element(const QString& name, const QString& value)
{
    closeStartTag();
    out_ += u'<' + name + u'>' + escape(value) + QStringLiteral("</") + name + u'>';
}

void XmlWriter::characters(const QString& value)
{
    closeStartTag();
    out_ += escape(value);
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
        out_ += QStringLiteral("></") + name + u'>';
        startTagOpen_ = false;
    } else {
        out_ += QStringLiteral("</") + name + u'>';
    }
}

void XmlWriter::endAll()
{
    while (!open_.isEmpty())
        end();
}

QString XmlWriter::text() const
{
    XmlWriter copy = *this;
    copy.endAll();
    return copy.out_;
}

} // namespace ov
