#include "server/host/web/IconAsPng.h"

#include "common/automation/Conversions.h"
#include "common/automation/Variant.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace ov {

namespace {

constexpr int SmallPixels = 16;
constexpr int LargePixels = 32;
constexpr int ShellLargePixels = 48;

// The picture of the file closest to the size: an exact one, else the largest.
QImage bestPicture(QImageReader& reader, int pixels)
{
    QImage best;
    do {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        if (image.width() == pixels && image.height() == pixels)
            return image;
        if (best.isNull() || image.width() > best.width())
            best = image;
    } while (reader.jumpToNextImage());
    return best;
}

} // namespace

int IconAsPng::pixelsFor(std::int16_t size)
{
    switch (size) {
    case 0: return SmallPixels;
    case 2: return SmallPixels;
    case 3: return ShellLargePixels;
    default: return LargePixels;
    }
}

std::int16_t IconAsPng::sizeOf(const QString& item)
{
    if (item.isEmpty())
        return DefaultSize;
    return toInteger(Variant(item)).value_or(DefaultSize);
}

std::optional<QByteArray> IconAsPng::png(const QString& iconFile, int pixels)
{
    if (iconFile.isEmpty())
        return std::nullopt;
    QImageReader reader(iconFile);
    QImage picture = bestPicture(reader, pixels);
    if (picture.isNull())
        return std::nullopt;
    if (picture.width() != pixels || picture.height() != pixels)
        picture = picture.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

} // namespace ov
