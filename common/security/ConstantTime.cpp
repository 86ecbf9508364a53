#include "common/security/ConstantTime.h"

namespace ov {

bool constantTimeEqual(const QByteArray& expected, const QByteArray& given)
{
    unsigned difference = expected.size() == given.size() ? 0u : 1u;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const auto theirs = static_cast<unsigned char>(i < given.size() ? given[i] : 0);
        difference |= static_cast<unsigned char>(expected[i]) ^ theirs;
    }
    return difference == 0;
}

} // namespace ov
