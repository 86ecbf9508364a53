#pragma once

#include <QString>
#include <QStringList>

namespace ov::test {

// Texts a store may hold that once made the server's documents unreadable or
// that a careless writer mangles: every control character, surrogates without
// their partner, the two non-characters, the end of a CDATA section, quotes,
// markup characters and a character beyond the basic plane.
inline QStringList hostileTexts()
{
    QStringList texts;
    for (char16_t c = 0; c < 0x20; ++c)
        texts << QStringLiteral("a") + QChar(c) + QStringLiteral("b");
    texts << QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"); // a high surrogate alone
    texts << QStringLiteral("x") + QChar(0xDC00) + QStringLiteral("y"); // a low surrogate alone
    texts << QString(QChar(0xDC00)) + QChar(0xD800);                    // a pair the wrong way round
    texts << QStringLiteral("end") + QChar(0xD83D);                     // a pair cut short
    texts << QStringLiteral("x") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("y");
    texts << QStringLiteral("]]>") << QStringLiteral("\"quoted\" and 'single'") << QStringLiteral("<b>&amp;</b> & <");
    texts << QStringLiteral("Zoë 😀 𝄞");
    return texts;
}

} // namespace ov::test
