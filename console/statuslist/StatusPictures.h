#pragma once

#include "console/statuslist/ImageList.h"

namespace ov::console {

// The pictures of the workstation status list, drawn at any size: the large
// list lvLargeIcons (32 px, pictures 1 to 7) and the small list wsSmallIcons
// (16 px, pictures 1 to 12, also the column-header images).
namespace StatusPictures {

inline constexpr int LargeSize = 32;
inline constexpr int SmallSize = 16;
inline constexpr int SharedCount = 7;
inline constexpr int SmallCount = 12;

// Picture 1 to 12 at a size in pixels; a null picture outside that range.
QPixmap draw(int index, int size);

const ImageList& lvLargeIcons();
const ImageList& wsSmallIcons();

} // namespace StatusPictures

} // namespace ov::console
