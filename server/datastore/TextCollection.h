#pragma once

#include "common/automation/KeyedCollection.h"
#include "common/automation/MemberTable.h"

#include <QString>

#include <memory>
#include <vector>

namespace ov {

// A keyed collection of texts handed to the page scripts, read by key (any
// case), by position from 1, or by enumeration. A key held once keeps its
// first text.
class TextCollection : public Dispatchable<TextCollection> {
public:
    // False when the key is held already (the text is not added).
    bool add(const QString& key, const QString& text) { return texts_.add(key, text); }
    bool remove(const QString& key) { return texts_.remove(Variant(key)); }
    void clear() { texts_.clear(); }

    // The text under a key (Variant text) or at a position (Variant number);
    // the empty text when there is none.
    QString Item(const Variant& keyOrPosition) const;
    QString text(const QString& key) const { return Item(Variant(key)); }
    std::int32_t Count() const { return texts_.count(); }
    std::vector<QString> texts() const { return texts_.snapshot(); }

    static const MemberTable<TextCollection>& members();

private:
    KeyedCollection<QString> texts_;
};

using TextCollectionPtr = std::shared_ptr<TextCollection>;

} // namespace ov
