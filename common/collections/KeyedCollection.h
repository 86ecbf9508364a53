#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ov {

// Items under text keys compared without regard to case, also reachable by a
// position counted from 1 in insertion order (the order of enumeration).
template <class T>
class KeyedCollection {
public:
    struct Entry {
        QString key;
        T item;
    };

    // False, and nothing added, when the key is already held.
    bool add(const QString& key, T item)
    {
        const QString folded = fold(key);
        if (positions_.contains(folded))
            return false;
        positions_.insert(folded, entries_.size());
        entries_.push_back(Entry{key, std::move(item)});
        return true;
    }

    // False when the key is not held.
    bool remove(const QString& key)
    {
        const auto found = positions_.constFind(fold(key));
        if (found == positions_.constEnd())
            return false;
        const std::size_t index = found.value();
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
        positions_.remove(fold(key));
        for (std::size_t i = index; i < entries_.size(); ++i)
            positions_[fold(entries_[i].key)] = i;
        return true;
    }

    const T* find(const QString& key) const
    {
        const auto found = positions_.constFind(fold(key));
        return found == positions_.constEnd() ? nullptr : &entries_[found.value()].item;
    }
    T* find(const QString& key) { return const_cast<T*>(std::as_const(*this).find(key)); }

    bool contains(const QString& key) const { return positions_.contains(fold(key)); }

    // The item at a 1-based position; nullptr outside 1..count().
    const T* at(long long position) const
    {
        if (position < 1 || position > static_cast<long long>(entries_.size()))
            return nullptr;
        return &entries_[static_cast<std::size_t>(position - 1)].item;
    }
    T* at(long long position) { return const_cast<T*>(std::as_const(*this).at(position)); }

    int count() const { return static_cast<int>(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }

    // A copy of the items in order, for loops whose calls may change the collection.
    std::vector<T> snapshot() const
    {
        std::vector<T> items;
        items.reserve(entries_.size());
        for (const Entry& e : entries_)
            items.push_back(e.item);
        return items;
    }

    void clear()
    {
        entries_.clear();
        positions_.clear();
    }

private:
    static QString fold(const QString& key) { return key.toCaseFolded(); }

    std::vector<Entry> entries_;
    QHash<QString, std::size_t> positions_;
};

} // namespace ov
