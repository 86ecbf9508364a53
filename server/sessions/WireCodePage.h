#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace ov {

// The single-byte code page in which workstation messages travel. Characters
// that the code page cannot hold become "?" on the way out, as the ANSI
// conversion of the original clients does.
class WireCodePage {
public:
    static constexpr const char* DefaultName = "windows-1252";
    static constexpr const char* SettingSection = "NetConfig";
    static constexpr const char* SettingKey = "CodePage";
    static constexpr char UnmappableCharacter = '?';

    // An unknown name falls back to the default code page.
    explicit WireCodePage(const QString& name = QString::fromLatin1(DefaultName));

    // The code page named in the settings file.
    static WireCodePage configured();

    const QString& name() const { return name_; }
    QByteArray fromText(const QString& text) const;
    QString toText(const QByteArray& bytes) const;
    // Whether the text goes out and comes back as it is, no character of it
    // turned into "?" or into a look-alike on the way.
    bool carries(const QString& text) const;

private:
    struct Converters;

    QString name_;
    // Built once per code page and shared by copies (read only after that).
    std::shared_ptr<Converters> converters_;
};

} // namespace ov
