#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace ov::console {

// The font a dialog opens at.
struct FontDialogStart {
    QString faceName;         // at most 31 characters
    int pointSize = 0;        // 0: the dialog's own default size
    int weight = 0;           // 700 bold, 200 otherwise
    std::uint8_t italic = 0, underline = 0, strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint32_t color = 0;
};

// What an accepted dialog hands back.
struct FontDialogChoice {
    QString faceName;
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    std::uint8_t charSet = 0;
    int pointSizeTenths = 100;
    std::uint32_t color = 0;
};

// The font dialog, modal to its owner; nullopt when the operator cancels or it fails.
class FontDialog {
public:
    virtual ~FontDialog() = default;
    virtual std::optional<FontDialogChoice> run(QWidget* owner, const FontDialogStart& start) = 0;
};

} // namespace ov::console
