#include "console/shell/frmMain.h"

namespace ov::console {

// evaluated by the workstation commands
void frmMain::UpdateWorkstationMenus() {}

} // namespace ov::console
