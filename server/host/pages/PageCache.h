#pragma once

#include "server/host/pages/CompiledPage.h"

#include <QHash>
#include <QJSValue>
#include <QString>

#include <memory>

namespace ov {

// A compiled page and its script function, ready to run.
struct CachedPage {
    CompiledPage page;
    QJSValue function;
};

// Compiled pages by path, each kept while none of its files has changed in
// size or modification time.
class PageCache {
public:
    // The cached page when it is still current, else null (and it is dropped).
    std::shared_ptr<const CachedPage> find(const QString& path);
    void store(const QString& path, std::shared_ptr<const CachedPage> page);

private:
    QHash<QString, std::shared_ptr<const CachedPage>> pages_;
};

} // namespace ov
