#pragma once

class QWidget;

namespace ov::console {

// The widget that Tab (next) or Backtab reaches from a place in its window's
// Tab order: the first one after it that is shown, enabled and takes Tab,
// a widget with a focus proxy standing for its proxy. The widget a proxy
// stands for is reached only at its owner's place, never at its own, and
// nothing inside the place itself counts. Null when there is none.
QWidget* tabStopFrom(QWidget* place, bool next);

} // namespace ov::console
