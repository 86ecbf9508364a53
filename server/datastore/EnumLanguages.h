#pragma once

#include "server/datastore/CodePageSource.h"
#include "server/datastore/OVWebEncodings.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ov {

// One row of the code-page table: the code page a source reports and the
// encoding the web pages are offered for it. The texts are kept exactly as
// the pages have always received them, odd blanks and spellings included.
struct CodePageEntry {
    std::int32_t reported;
    QString Name;
    std::int32_t CodePage;
    QString Charset;
    std::int32_t vbCharset;
};

// Fills the web encodings from the machine's code pages.
class EnumLanguages {
public:
    // The selector as the pages know it.
    static constexpr std::int16_t InstalledCodePages = 0;
    static constexpr std::int16_t SupportedCodePages = 1;

    // 0 takes the installed code pages, 1 the supported ones, any other value
    // nothing. Each code page that the table knows is added to `target` under
    // its display name, in the order the source reports them; one reported
    // twice, or already held, adds nothing.
    static void LoadWebEncodings(std::int16_t selector, OVWebEncodings& target, const CodePageSource& source);

    // The table entry of a reported code page; null for one the table does not hold.
    static const CodePageEntry* CodePageInfo(std::int32_t codePage);
    static const std::vector<CodePageEntry>& codePageTable();
};

} // namespace ov
