#pragma once

#include <QByteArray>

namespace ov {

// Whether `given` holds exactly the bytes of `expected`, in a time that depends
// only on the length of `expected`: how much of a secret matched never shows.
bool constantTimeEqual(const QByteArray& expected, const QByteArray& given);

} // namespace ov
