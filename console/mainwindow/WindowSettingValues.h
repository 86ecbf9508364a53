#pragma once

#include <QString>

#include <optional>

namespace ov::console {

// How the main window reads and writes its stored values (every value is text).

// A stored position or size; nullopt when the text is no number, so the window keeps what it has.
std::optional<int> storedTwips(const QString& text);
// The text of a position or size: its whole-number part, rounded down.
QString twipsText(double twips);

// A stored pane flag: "True"/"False" in any case or a number (non-zero shows);
// any other text hides the pane.
bool storedFlag(const QString& text);
QString flagText(bool flag);

} // namespace ov::console
