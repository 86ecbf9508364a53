#pragma once

#include "server/host/pages/engine/CompiledPage.h"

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

// Compiled pages by path. One is served again only while none of its files,
// the page or an include, has another identity, size, modification or change
// time than when it was read. A page read within moments of a change to one
// of them is not kept: a change as quick may leave all of that as it was, so
// it is compiled again until it has settled.
class PageCache {
public:
    // The cached page when it is still current, else null (and it is dropped).
    std::shared_ptr<const CachedPage> find(const QString& path);
    // Keeps the page when it was read settled; otherwise forgets the path.
    void store(const QString& path, std::shared_ptr<const CachedPage> page);

private:
    QHash<QString, std::shared_ptr<const CachedPage>> pages_;
};

} // namespace ov
