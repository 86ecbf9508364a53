#pragma once

#include "common/automation/Conversions.h"
#include "common/automation/Variant.h"

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ov {

// The collection behind every keyed collection class: text keys compared
// without regard to case, and positions counted from 1 in insertion order,
// which is also the order of enumeration.
template <class T>
class KeyedCollection {
public:
    // False when the key is already held (the item is not added).
    bool add(const QString& key, T item)
    {
        const QString folded = fold(key);
        if (index_.contains(folded))
            return false;
        index_.insert(folded, items_.size());
        items_.emplace_back(key, std::move(item));
        keyless_.push_back(false);
        return true;
    }

    // Adds the item without a key: it is reached by position and enumeration only.
    void append(T item)
    {
        items_.emplace_back(QString(), std::move(item));
        keyless_.push_back(true);
    }

    // By key when the Variant holds text, by 1-based position when it holds a number.
    T* item(const Variant& keyOrPosition)
    {
        const auto position = positionOf(keyOrPosition);
        return position ? &items_[*position].second : nullptr;
    }
    const T* item(const Variant& keyOrPosition) const
    {
        return const_cast<KeyedCollection*>(this)->item(keyOrPosition);
    }

    T* find(const QString& key)
    {
        const auto it = index_.constFind(fold(key));
        return it == index_.constEnd() ? nullptr : &items_[*it].second;
    }
    const T* find(const QString& key) const { return const_cast<KeyedCollection*>(this)->find(key); }

    bool contains(const QString& key) const { return index_.contains(fold(key)); }

    // False when nothing was held under the key or at the position.
    bool remove(const Variant& keyOrPosition)
    {
        const auto position = positionOf(keyOrPosition);
        if (!position)
            return false;
        if (!keyless_[*position])
            index_.remove(fold(items_[*position].first));
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*position));
        keyless_.erase(keyless_.begin() + static_cast<std::ptrdiff_t>(*position));
        // The items after it move up one; no key is folded again, so emptying
        // a collection costs no more than its keys' length once.
        for (auto it = index_.begin(); it != index_.end(); ++it)
            if (*it > *position)
                --*it;
        return true;
    }

    void clear()
    {
        items_.clear();
        keyless_.clear();
        index_.clear();
    }

    int count() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }

    // The key as it was added (empty for an item appended without one), and
    // the item, in insertion order.
    const std::vector<std::pair<QString, T>>& entries() const { return items_; }

    // A copy of the items, for loops whose body may change the collection.
    std::vector<T> snapshot() const
    {
        std::vector<T> out;
        out.reserve(items_.size());
        for (const auto& entry : items_)
            out.push_back(entry.second);
        return out;
    }

private:
    static QString fold(const QString& key) { return key.toCaseFolded(); }

    std::optional<std::size_t> positionOf(const Variant& keyOrPosition) const
    {
        if (keyOrPosition.type() == Variant::Type::String) {
            const auto it = index_.constFind(fold(keyOrPosition.asString()));
            return it == index_.constEnd() ? std::nullopt : std::optional<std::size_t>(*it);
        }
        const auto position = toLong(keyOrPosition);
        if (!keyOrPosition.isNumeric() || !position || *position < 1 || *position > count())
            return std::nullopt;
        return static_cast<std::size_t>(*position - 1);
    }

    std::vector<std::pair<QString, T>> items_;
    std::vector<bool> keyless_; // parallel to items_
    QHash<QString, std::size_t> index_;
};

} // namespace ov
