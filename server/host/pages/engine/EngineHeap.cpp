/*
 * Adds the memory manager's allocated and unmanaged heap bytes, read through Qt's private headers,
 * which carry no compatibility promise.
 */
#include "server/host/pages/engine/EngineHeap.h"

#include <QJSEngine>

#include <private/qv4engine_p.h>
#include <private/qv4mm_p.h>

namespace ov {

std::size_t EngineHeap::bytes(QJSEngine& engine)
{
    const QV4::MemoryManager* memory = engine.handle()->memoryManager;
    return memory->getAllocatedMem() + memory->unmanagedHeapSize;
}

} // namespace ov
