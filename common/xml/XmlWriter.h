#pragma once

#include <QString>
#include <QStringList>

namespace ov {

// Writes the documents the programs exchange: no declaration, no whitespace
// between elements, text and attribute values escaped as XML requires. A value
// loses the characters XML 1.0 cannot carry (control characters but tab, line
// feed and carriage return; a surrogate without its partner; U+FFFE, U+FFFF),
// so that every document is well-formed whatever text it is given.
//
//   XmlWriter w;
//   w.start("WorkstationsStatus");
//   w.start("Workstation"); w.element("Name", "PC1"); w.end();
//   w.end();
//   w.text() == "<WorkstationsStatus><Workstation><Name>PC1</Name></Workstation></WorkstationsStatus>"
class XmlWriter {
public:
    void start(const QString& name);
    // An attribute of the element started last; only before its content.
    void attribute(const QString& name, const QString& value);
    void element(const QString& name, const QString& value); // <name>value</name>
    void number(const QString& name, long long value);       // <name>-12</name>
    void characters(const QString& value);
    void raw(const QString& markup);                          // already well-formed markup
    void end();                                               // closes the element started last
    void endAll();
    // Room for a document of about this many characters, so that a large one
    // grows without repeated copies.
    void reserve(qsizetype characters);

    // The document so far, with every open element closed.
    QString text() const;

    static QString escape(const QString& value);

private:
    void closeStartTag();

    QString out_;
    QStringList open_;
    bool startTagOpen_ = false;
};

} // namespace ov
