#pragma once

#include <cstddef>

class QJSEngine;

namespace ov {

// How much memory a script engine holds for its values: its heap's blocks,
// its large items, and the text of its strings. Asked only on the thread the
// engine runs on; the engine tells it only through its own inner interface.
class EngineHeap {
public:
    static std::size_t bytes(QJSEngine& engine);
};

} // namespace ov
