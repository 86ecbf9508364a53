#pragma once

#include <QIcon>
#include <QString>

namespace ov::console {

// The pictures of the toolbar's image list, by image key, from the desktop's
// icon theme (Adwaita when the desktop's own theme lacks them).
class ToolbarIcons {
public:
    // The twelve image keys, in the order of the image list.
    static const QStringList& keys();
    // The picture of an image key; a null icon for a key the list lacks or a
    // picture the installed themes lack.
    static QIcon icon(const QString& imageKey);
};

} // namespace ov::console
