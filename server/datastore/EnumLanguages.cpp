#include "server/datastore/EnumLanguages.h"

#include <optional>

namespace ov {

using namespace Qt::Literals::StringLiterals;

const std::vector<CodePageEntry>& EnumLanguages::codePageTable()
{
    static const std::vector<CodePageEntry> table = {
    {708, u"Arabic (ASMO 708)"_s, 1256, u"ASMO-708"_s, 178},
    {720, u"Arabic (DOS)"_s, 1256, u"DOS -720"_s, 178},
    {737, u"Greek (DOS)"_s, 1253, u"ibm737"_s, 161},
    {775, u"Baltic (Dos)"_s, 1257, u"ibm775"_s, 186},
    {850, u"Western European (DOS)"_s, 1252, u"ibm850"_s, 0},
    {852, u"Central European (DOS)"_s, 1250, u"imb852"_s, 238},
    {857, u"Turkish (DOS)"_s, 1254, u"ibm857"_s, 162},
    {861, u"Icelandic (DOS)"_s, 1252, u"ibm861"_s, 0},
    {862, u"Hebrew(DOS)"_s, 1255, u"DOS-862"_s, 177},
    {866, u"Cyrillic (DOS)"_s, 1251, u"cp866"_s, 204},
    {874, u"Thai (Windows)"_s, 874, u"windows-874"_s, 222},
    {932, u"Japanese (Shift-JIS)"_s, 932, u"shift_jis"_s, 128},
    {936, u"Chinese Simplified (GB2312)"_s, 936, u"gb2312"_s, 134},
    {949, u"Korean"_s, 949, u"ks_c_5601-1987"_s, 129},
    {950, u"Chinese Traditional (Big5)"_s, 950, u"big5"_s, 136},
    {1250, u"Central European (Windows)"_s, 1250, u"windows-1250"_s, 238},
    {1251, u"Cyrillic (Windows)"_s, 1251, u"windows-1251"_s, 204},
    {1252, u"Western European (Windows)"_s, 1252, u"windows-1252"_s, 0},
    {1253, u"Greek (Windows)"_s, 1253, u"windows-1253"_s, 161},
    {1254, u"Turkish (Windows)"_s, 1254, u"windows-1254"_s, 162},
    {1255, u"Hebrew(Windows)"_s, 1255, u"windows-1255"_s, 177},
    {1256, u"Arabic (Windows)"_s, 1256, u"windows-1256"_s, 178},
    {1257, u"Baltic (Windows)"_s, 1257, u"windows-1257"_s, 186},
    {1258, u"Vietnamese (Windows)"_s, 1258, u"windows-1258"_s, 163},
    {1361, u"Korean(Johab)"_s, 1361, u"Johab"_s, 129},
    {10000, u"Western European (Mac)"_s, 1252, u"macintosh"_s, 0},
    {10001, u"Japanese (MAC)"_s, 932, u" x-mac-japanese "_s, 128},
    {10002, u"Chinese Traditional (Mac)"_s, 950, u"x-mac-chinesetrad"_s, 136},
    {10003, u"Korean(Mac)"_s, 949, u"x-mac-korean"_s, 129},
    {10004, u"Arabic (Mac)"_s, 1256, u"x-mac-arabic"_s, 178},
    {10005, u"Hebrew(Mac)"_s, 1255, u"x-mac-hebrew"_s, 177},
    {10006, u"Greek (Mac)"_s, 1253, u"x-mac-greek"_s, 161},
    {10007, u"Cyrillic (MAC)"_s, 1251, u"x-mac-cyrillic"_s, 204},
    {10008, u"Chinese Simplified(MAC)"_s, 936, u"x-mac-chinesesimp"_s, 134},
    {10029, u"Central European (Mac)"_s, 1250, u"x-mac-ce"_s, 238},
    {10079, u"Icelandic (MAC)"_s, 1252, u"x-mac-icelandic "_s, 0},
    {10081, u"Turkish (MAC)"_s, 1254, u"x-mac-turkish"_s, 162},
    {20000, u"Chinese Traditional (CNS)"_s, 950, u"x-Chinese-CNS"_s, 136},
    {20002, u"Chinese Traditional (Eten)"_s, 950, u"x-Chinese-Eten"_s, 136},
    {20105, u"Western European (IA5)"_s, 1252, u"x-IA5"_s, 0},
    {20106, u"German (IA5)"_s, 1252, u"x-IA5-German"_s, 0},
    {20107, u"Swedish (IA5)"_s, 1252, u"x-IA5-Swedish"_s, 0},
    {20108, u"Norwegian (IA5)"_s, 1252, u"x-IA5-Norwegian"_s, 0},
    {20866, u"Cyrillic (KOI8-R)"_s, 1251, u"koi8-r"_s, 204},
    {21866, u"Cyrillic (KOI8-U)"_s, 1251, u"koi8-u"_s, 204},
    {28591, u"Western European (ISO)"_s, 1252, u" iso-8859-1"_s, 0},
    {28592, u"Central European (ISO)"_s, 1250, u"iso-8859-2"_s, 238},
    {28593, u"Latin 3 (ISO)"_s, 1254, u"iso-8859-3"_s, 162},
    {28594, u"Baltic (ISO)"_s, 1257, u"iso-8859-4"_s, 186},
    {28595, u"Cyrillic (ISO)"_s, 1251, u"iso-8859-5"_s, 204},
    {28596, u"Arabic (ISO)"_s, 1256, u"iso-8859-6"_s, 178},
    {28597, u"Greek (ISO)"_s, 1253, u"iso-8859-7"_s, 161},
    {28598, u"Hebrew(ISO - Visual)"_s, 1255, u"iso-8859-8"_s, 177},
    {28599, u"Turkish (ISO)"_s, 1254, u"iso-8859-9"_s, 162},
    {28605, u"Latin 9 (ISO)"_s, 1252, u"iso-8859-15"_s, 0},
    {29001, u"Europa"_s, 1252, u"x-Europa"_s, 0},
    {38598, u"Hebrew(ISO - Logical)"_s, 1255, u"iso-8859-8 -i"_s, 177},
    {50220, u"Japanese (JIS)"_s, 932, u"iso-2022-jp"_s, 128},
    {50221, u"Japanese (JIS-Allow 1 byte Kana)"_s, 932, u"csISO2022JP"_s, 128},
    {50222, u"Japanese (JIS-Allow 1 byte Kana -SO/SI)"_s, 932, u"iso-2022-jp"_s, 128},
    {50225, u"Korean(ISO)"_s, 949, u"iso-2022-kr"_s, 129},
    {51932, u"Japanese (EUC)"_s, 932, u"euc-jp"_s, 128},
    {51936, u"Chinese Simplified(EUC)"_s, 936, u"EUC-CN"_s, 134},
    {51949, u"Korean(EUC)"_s, 949, u"euc-kr"_s, 129},
    {52936, u"Chinese Simplified(HZ)"_s, 936, u"hz-gb-2312"_s, 134},
    };
    return table;
}

const CodePageEntry* EnumLanguages::CodePageInfo(std::int32_t codePage)
{
    for (const CodePageEntry& entry : codePageTable())
        if (entry.reported == codePage)
            return &entry;
    return nullptr;
}

void EnumLanguages::LoadWebEncodings(std::int16_t selector, OVWebEncodings& target, const CodePageSource& source)
{
    std::optional<CodePageSelection> selection;
    if (selector == InstalledCodePages)
        selection = CodePageSelection::Installed;
    else if (selector == SupportedCodePages)
        selection = CodePageSelection::Supported;
    if (!selection)
        return;
    for (const std::int32_t codePage : source.codePages(*selection))
        if (const CodePageEntry* entry = CodePageInfo(codePage))
            target.Add(entry->Name, entry->CodePage, entry->Charset, entry->vbCharset, entry->Name);
}

} // namespace ov
