#pragma once

#include <QPixmap>
#include <QString>

#include <vector>

namespace ov::console {

// A list of same-sized pictures addressed by a 1-based index or by key.
class ImageList {
public:
    explicit ImageList(int size = 16) : size_(size) {}

    void add(const QString& key, const QPixmap& picture);
    int size() const { return size_; }
    int count() const { return static_cast<int>(images_.size()); }
    // The picture at a 1-based index; a null picture outside 1 to count().
    QPixmap picture(int index) const;
    // The 1-based index of a key; 0 for an empty key or one the list lacks.
    int indexOf(const QString& key) const;

private:
    struct Image {
        QString key;
        QPixmap picture;
    };
    int size_;
    std::vector<Image> images_;
};

} // namespace ov::console
