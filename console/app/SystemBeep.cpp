/*
 * Beeps through the application unless a replacement is set; both functions reach that one
 * replacement through the static in sound().
 */
#include "console/app/SystemBeep.h"

#include <QApplication>

namespace ov::console::SystemBeep {

namespace {

std::function<void()>& sound()
{
    static std::function<void()> replaced;
    return replaced;
}

} // namespace

void Beep()
{
    if (sound())
        sound()();
    else
        QApplication::beep();
}

void setSound(std::function<void()> replacement)
{
    sound() = std::move(replacement);
}

} // namespace ov::console::SystemBeep
