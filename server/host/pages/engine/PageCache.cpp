/*
 * Keeps compiled pages by path and compares their files with the disk on every find. Pages are
 * shared, so dropping one leaves it alive for a caller still holding it.
 */
#include "server/host/pages/engine/PageCache.h"

namespace ov {

std::shared_ptr<const CachedPage> PageCache::find(const QString& path)
{
    const auto found = pages_.constFind(path);
    if (found == pages_.constEnd())
        return nullptr;
    if (!(*found)->page.isCurrent()) {
        pages_.erase(found);
        return nullptr;
    }
    return *found;
}

void PageCache::store(const QString& path, std::shared_ptr<const CachedPage> page)
{
    // An entry stored earlier for the path goes too, as this newer compile replaces it.
    if (!page->page.settled) {
        pages_.remove(path);
        return;
    }
    pages_.insert(path, std::move(page));
}

} // namespace ov
