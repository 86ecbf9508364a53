#include "common/rpc/AccessCodeMatch.h"

#include <QByteArray>

namespace ov::rpc {

bool accessCodeMatches(const QString& expected, const QString& given)
{
    if (expected.isEmpty())
        return false;
    const QByteArray want = expected.toUtf8();
    const QByteArray have = given.toUtf8();
    unsigned difference = want.size() == have.size() ? 0u : 1u;
    for (qsizetype i = 0; i < want.size(); ++i)
        difference |= static_cast<unsigned char>(want[i]) ^ static_cast<unsigned char>(i < have.size() ? have[i] : 0);
    return difference == 0;
}

} // namespace ov::rpc
