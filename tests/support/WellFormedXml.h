#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace ov::test {

// Whether a document is well-formed XML 1.0 as a strict reader takes it: only
// characters XML can carry (no control character but tab, line feed and
// carriage return, no surrogate without its partner, neither U+FFFE nor
// U+FFFF), every element closed, and both pugixml and Qt's stream reader read
// it to its end. The failure names the first fault.
::testing::AssertionResult wellFormedXml(const QString& document);
// The same for a document's bytes, which must be UTF-8.
::testing::AssertionResult wellFormedXml(const QByteArray& utf8);

} // namespace ov::test
