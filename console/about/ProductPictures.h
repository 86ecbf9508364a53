#pragma once

#include <QPixmap>

namespace ov::console {

// The product's logo (splash window) and banner (about box), drawn once.
QPixmap productLogo();
QPixmap productBanner();

} // namespace ov::console
