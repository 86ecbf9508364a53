#pragma once

#include "common/automation/Expected.h"

#include <QByteArray>
#include <QString>

namespace ov::SettingsEncoding {

// How a settings file stores its text. A file brought from Windows may be
// UTF-16 with a byte-order mark (either order), UTF-8 with or without one, or
// in the workstations' ANSI code page, windows-1252; a rewrite keeps its form.
enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

struct Form {
    Encoding encoding = Encoding::Utf8;
    bool byteOrderMark = false;

    bool operator==(const Form&) const = default;
};

struct Decoded {
    QString text;
    Form form;
};

// The automation error number of a file that cannot be read ("Path/File access error").
constexpr int FileAccessError = 75;

// The text of a file's bytes: UTF-16 by its byte-order mark, UTF-8 when the
// bytes are UTF-8, windows-1252 otherwise. Refused, with the reason as the
// failure's description, when the text cannot be had whole: UTF-16 of an odd
// byte count or with an unpaired surrogate, UTF-8 that breaks after its
// byte-order mark, a byte windows-1252 does not define (0x81, 0x8D, 0x8F,
// 0x90, 0x9D), or a NUL anywhere.
Expected<Decoded> decode(const QByteArray& bytes);

// The text in the file's form when that form holds it and reads back as the
// same text; in UTF-8 without a byte-order mark otherwise (a character outside
// windows-1252), so that nothing is lost. Nothing when not even UTF-8 reads
// back as the text (an unpaired surrogate).
std::optional<QByteArray> encode(const QString& text, const Form& form);

} // namespace ov::SettingsEncoding
