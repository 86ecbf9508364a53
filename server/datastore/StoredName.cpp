#include "server/datastore/StoredName.h"

namespace ov::StoredName {

namespace {

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

} // namespace

bool same(const QString& a, const QString& b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

bool sameInStore(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
            return false;
    return true;
}

} // namespace ov::StoredName
