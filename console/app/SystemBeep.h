#pragma once

#include <functional>

namespace ov::console {

// The system beep of the console. Tests put a counter in its place.
namespace SystemBeep {

void Beep();
// Replaces the sound; an empty function restores the system beep.
void setSound(std::function<void()> sound);

} // namespace SystemBeep

} // namespace ov::console
