#include "server/sessions/sockcomm.h"

namespace ov::sockcomm {

namespace {

constexpr int DigitBase = 255;
constexpr int LargestByte = 255;

// p / key rounded to the nearest whole number, halves to even.
int roundedQuotient(int product, int key)
{
    const int quotient = product / key;
    const int twiceRemainder = 2 * (product % key);
    if (twiceRemainder > key || (twiceRemainder == key && quotient % 2 != 0))
        return quotient + 1;
    return quotient;
}

QString trimSpaces(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace

QByteArray scramble(const QByteArray& plain, std::uint8_t key)
{
    QByteArray out(1 + 2 * plain.size(), Qt::Uninitialized);
    char* to = out.data();
    *to++ = static_cast<char>(key);
    for (const char byte : plain) {
        const int product = static_cast<std::uint8_t>(byte) * key;
        *to++ = static_cast<char>(product / DigitBase);
        *to++ = static_cast<char>(product % DigitBase);
    }
    return out;
}

std::optional<QByteArray> unscramble(const QByteArray& scrambled)
{
    if (scrambled.isEmpty() || scrambled.size() % 2 == 0)
        return std::nullopt;
    const int key = static_cast<std::uint8_t>(scrambled[0]);
    if (key == 0)
        return std::nullopt;
    QByteArray plain;
    plain.reserve((scrambled.size() - 1) / 2);
    for (qsizetype i = 1; i + 1 < scrambled.size(); i += 2) {
        const int high = static_cast<std::uint8_t>(scrambled[i]);
        const int low = static_cast<std::uint8_t>(scrambled[i + 1]);
        const int code = roundedQuotient(high * DigitBase + low, key);
        if (code > LargestByte)
            return std::nullopt;
        plain.append(static_cast<char>(code));
    }
    return plain;
}

QByteArray EncodeMessage(const QString& text, const WireCodePage& codePage)
{
    return scramble(codePage.fromText(text));
}

std::optional<QString> DecodeMessage(const QByteArray& received, const WireCodePage& codePage)
{
    const std::optional<QByteArray> plain = unscramble(received);
    if (!plain)
        return std::nullopt;
    return codePage.toText(*plain);
}

bool SplitMessage(QString& text, std::vector<QString>& fields, int& count)
{
    text = trimSpaces(text);
    const int upperIndex = static_cast<int>(fields.size()) - 1;
    count = 1;
    if (upperIndex < 1)
        return false;
    fields[1].clear();
    for (const QChar c : text) {
        if (c != Separator) {
            fields[count] += c;
            continue;
        }
        ++count;
        if (count > upperIndex)
            return false;
        fields[count].clear();
    }
    return true;
}

} // namespace ov::sockcomm
