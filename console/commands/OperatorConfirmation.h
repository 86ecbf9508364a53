#pragma once

namespace ov::console {

// "Are you sure?" in the message box; anything but the operator's OK declines,
// and so does a console that began to end while the box was shown.
bool confirmedByOperator();

} // namespace ov::console
