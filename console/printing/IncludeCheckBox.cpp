#include "console/printing/IncludeCheckBox.h"

namespace ov::console {

IncludeCheckBox::IncludeCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

void IncludeCheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace ov::console
