/*
 * Replaces SQLite's built-in lower, upper and like on one connection with versions that know
 * letters beyond ASCII. Once install has registered them, SQLite calls changeCase or like with the
 * arguments of each use. LIKE turns its pattern into folded parts and its text into folded code
 * points, then walks the two side by side, so case is settled before any comparison. A compiled
 * pattern may be kept by SQLite between rows, and the folded text sits in a buffer that each
 * thread reuses.
 */
#include "server/datastore/TextFolding.h"

#include <QChar>
#include <QString>

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::TextFolding {

namespace {

constexpr int Flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;

bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::string_view textArgument(sqlite3_value* value)
{
    // The text is fetched before its length: sqlite3_value_text may convert the value, and
    // sqlite3_value_bytes then counts the converted form. The view is good only while SQLite keeps
    // that value.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string_view(text, std::size_t(sqlite3_value_bytes(value))) : std::string_view();
}

// The next code point of UTF-8 text; a byte that starts no valid sequence
// stands for itself, so that every byte is read once.
char32_t nextCodePoint(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || at + std::size_t(length) > text.size()) {
        ++at;
        return lead;
    }
    // The mask keeps the payload bits of the lead byte: for ü, the bytes C3 BC, it is 0x1f and
    // leaves 3; shifting by six and adding 0x3c gives 0xFC.
    char32_t code = length == 1 ? lead : lead & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + std::size_t(i));
        if ((next & 0xc0) != 0x80) {
            ++at;
            return lead;
        }
        code = (code << 6) | (next & 0x3f);
    }
    at += std::size_t(length);
    return code;
}

char32_t folded(char32_t c)
{
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    return QChar::toCaseFolded(c);
}

// --- lower() and upper() -----------------------------------------------------

template <bool Upper>
void changeCase(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const std::string_view text = textArgument(args[0]);
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (Upper && c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            else if (!Upper && c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return sqlite3_result_text64(context, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    const QString in = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QByteArray out = (Upper ? in.toUpper() : in.toLower()).toUtf8();
    sqlite3_result_text64(context, out.constData(), sqlite3_uint64(out.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// --- LIKE --------------------------------------------------------------------

struct PatternPart {
    enum Kind : std::uint8_t { Plain, One, Run } kind;
    char32_t letter; // folded; for Plain only
};
using Pattern = std::vector<PatternPart>;

Pattern compile(std::string_view text, std::optional<char32_t> escape)
{
    Pattern pattern;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = nextCodePoint(text, at);
        // Tested before the wildcards, so % or _ may itself be the escape. The escape is compared
        // unfolded, so an escape x does not take X for one.
        if (escape && c == *escape) {
            // No decoded character reaches this value, and returning it alone drops the parts
            // already made, so not even a leading % can match.
            if (at >= text.size()) // an escape with nothing after it matches nothing
                return {{PatternPart::Plain, 0xFFFFFFFF}};
            pattern.push_back({PatternPart::Plain, folded(nextCodePoint(text, at))});
        } else if (c == U'%') {
            if (pattern.empty() || pattern.back().kind != PatternPart::Run)
                pattern.push_back({PatternPart::Run, 0});
        } else if (c == U'_') {
            pattern.push_back({PatternPart::One, 0});
        } else {
            pattern.push_back({PatternPart::Plain, folded(c)});
        }
    }
    return pattern;
}

// The usual wildcard walk: on a mismatch the last run takes one character
// more and the walk goes on from there, so a text is read O(text x pattern)
// at worst, never exponentially.
bool matches(const Pattern& pattern, const std::u32string& text)
{
    std::size_t p = 0, t = 0;
    std::size_t runAt = SIZE_MAX, runText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p].kind == PatternPart::Run) {
            // A run first takes nothing; runText marks where the text after it begins. With %ab on
            // aab, a matches, then b fails on the second a, so the walk restarts at text position
            // 1 and matches to the end.
            runAt = p++;
            runText = t;
        } else if (p < pattern.size()
                   && (pattern[p].kind == PatternPart::One || pattern[p].letter == text[t])) {
            ++p;
            ++t;
        } else if (runAt != SIZE_MAX) {
            p = runAt + 1;
            t = ++runText;
        } else {
            return false;
        }
    }
    // With the text used up, only runs may remain, since they can match nothing: ab% matches ab,
    // ab_ does not.
    while (p < pattern.size() && pattern[p].kind == PatternPart::Run)
        ++p;
    return p == pattern.size();
}

void foldInto(std::string_view text, std::u32string& out)
{
    out.clear();
    for (std::size_t at = 0; at < text.size();)
        out.push_back(folded(nextCodePoint(text, at)));
}

// SQLite passes the pattern first: text LIKE pattern arrives as like(pattern, text), with the
// escape third if given.
void like(sqlite3_context* context, int count, sqlite3_value** args)
{
    for (int i = 0; i < count; ++i)
        if (sqlite3_value_type(args[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    const std::string_view patternText = textArgument(args[0]);
    const int longest = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    if (patternText.size() > std::size_t(longest))
        return sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
    std::optional<char32_t> escape;
    if (count == 3) {
        const std::string_view e = textArgument(args[2]);
        std::size_t at = 0;
        if (!e.empty())
            escape = nextCodePoint(e, at);
        // The position has to land on the end: ü takes two bytes and passes, ab stops at 1 of 2
        // and is refused.
        if (e.empty() || at != e.size())
            return sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
    }
    // A pattern without ESCAPE is compiled once per statement while it stays the same.
    const auto* pattern = count == 2 ? static_cast<const Pattern*>(sqlite3_get_auxdata(context, 0)) : nullptr;
    std::unique_ptr<Pattern> made;
    if (!pattern) {
        made = std::make_unique<Pattern>(compile(patternText, escape));
        pattern = made.get();
    }
    thread_local std::u32string text;
    foldInto(textArgument(args[1]), text);
    const bool found = matches(*pattern, text);
    // Handed over only after matching, because SQLite may destroy the data during this very call.
    // With ESCAPE nothing is kept, as the parts depend on the escape too.
    if (made && count == 2)
        sqlite3_set_auxdata(context, 0, made.release(), [](void* p) { delete static_cast<Pattern*>(p); });
    sqlite3_result_int(context, found ? 1 : 0);
}

} // namespace

bool install(sqlite3* db)
{
    // The calls stop at the first failure, and functions registered before it stay on the
    // connection. like needs one registration per argument count.
    return sqlite3_create_function_v2(db, "lower", 1, Flags, nullptr, &changeCase<false>, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(db, "upper", 1, Flags, nullptr, &changeCase<true>, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(db, "like", 2, Flags, nullptr, &like, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(db, "like", 3, Flags, nullptr, &like, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace ov::TextFolding
