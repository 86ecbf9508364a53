#pragma once

#include <QString>

#include <cstdint>

class QObject;

namespace ov::ChangeLang {

// Every user-visible text passes here with its message number; the English
// text is returned as it is (translations reach users through the web pages).
QString GetText(std::int16_t messageNumber, const QString& defaultText);

// The hook that each window's caption routine calls last; it does nothing.
void ApplyLanguage(QObject* window);

} // namespace ov::ChangeLang
