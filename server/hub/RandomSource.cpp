#include "server/hub/RandomSource.h"

#include <QRandomGenerator>

namespace ov {

double SystemRandomSource::next()
{
    return QRandomGenerator::system()->generateDouble();
}

SystemRandomSource& SystemRandomSource::instance()
{
    static SystemRandomSource source;
    return source;
}

} // namespace ov
