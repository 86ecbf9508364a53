#include "common/settings/ChangeLang.h"

namespace ov::ChangeLang {

QString GetText(std::int16_t, const QString& defaultText)
{
    return defaultText;
}

void ApplyLanguage(QObject*) {}

} // namespace ov::ChangeLang
