/*
 * Gathers a page's output as encoded bytes; both forms of write end in append(), where the limit
 * is enforced.
 */
#include "server/host/pages/engine/PageOutput.h"

namespace ov {

using namespace Qt::StringLiterals;

PageOutput::PageOutput() : charset_(u"utf-8"_s), encoder_(QStringConverter::Utf8) {}

bool PageOutput::setCharset(const QString& name)
{
    QStringEncoder encoder(name.toLatin1().constData());
    if (name.isEmpty() || !encoder.isValid())
        return false;
    charset_ = name;
    encoder_ = std::move(encoder);
    return true;
}

bool PageOutput::write(const QString& text)
{
    return append(encoder_.encode(text));
}

bool PageOutput::write(const QByteArray& bytes)
{
    return append(bytes);
}

bool PageOutput::append(const QByteArray& bytes)
{
    if (overLimit_)
        return false;
    // body_ never exceeds Limit, so the difference is never negative; a write that fills the body
    // exactly still fits.
    if (bytes.size() > Limit - body_.size()) {
        overLimit_ = true;
        return false;
    }
    body_ += bytes;
    return true;
}

void PageOutput::clear()
{
    // overLimit_ stays set, so writes after an overflow keep failing.
    body_.clear();
}

} // namespace ov
