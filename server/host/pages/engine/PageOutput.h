#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

namespace ov {

// A page's buffered body. Text is encoded when written, in the character set
// in force at that moment (utf-8 unless the page set another first). The body
// holds at most Limit bytes: a write beyond it is dropped and marks the
// output as over the limit.
class PageOutput {
public:
    static constexpr qsizetype Limit = qsizetype(32) * 1024 * 1024;

    PageOutput();

    // False, and nothing changed, for a character set the system does not know.
    bool setCharset(const QString& name);
    const QString& charset() const { return charset_; }

    // False once the body is over the limit.
    bool write(const QString& text);
    bool write(const QByteArray& bytes);
    void clear();

    bool isOverLimit() const { return overLimit_; }
    const QByteArray& bytes() const { return body_; }

private:
    bool append(const QByteArray& bytes);

    QByteArray body_;
    QString charset_;
    QStringEncoder encoder_;
    bool overLimit_ = false;
};

} // namespace ov
