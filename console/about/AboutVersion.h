#pragma once

#include <QString>

namespace ov::console {

// The about box's version line: "Version 2004 (Build 15)" for 2004, minor 1, revision 5.
QString aboutVersionLine(int major, int minor, int revision);

} // namespace ov::console
