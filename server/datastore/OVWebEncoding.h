#pragma once

#include "common/automation/MemberTable.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace ov {

// One character encoding offered to the web pages.
class OVWebEncoding : public Dispatchable<OVWebEncoding> {
public:
    QString Name;                // display name, also its key in OVWebEncodings
    std::int32_t CodePage = 0;   // code page number of the encoding's script (1252...)
    QString Charset;             // the charset a web page declares
    std::int32_t vbCharset = 0;  // the GDI character set for fonts

    static const MemberTable<OVWebEncoding>& members();
};

using OVWebEncodingPtr = std::shared_ptr<OVWebEncoding>;

} // namespace ov
