#include "console/statuslist/ImageList.h"

namespace ov::console {

void ImageList::add(const QString& key, const QPixmap& picture)
{
    images_.push_back({key, picture});
}

QPixmap ImageList::picture(int index) const
{
    if (index < 1 || index > count())
        return {};
    return images_[static_cast<std::size_t>(index - 1)].picture;
}

int ImageList::indexOf(const QString& key) const
{
    if (key.isEmpty())
        return 0;
    for (std::size_t i = 0; i < images_.size(); ++i)
        if (images_[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i) + 1;
    return 0;
}

} // namespace ov::console
