/*
 * Switches the renderer's sandbox off through an environment variable; a variable already "1"
 * gives false, so a second call prints nothing.
 */
#include "console/app/RendererSandbox.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>

namespace ov::console {

bool RendererSandbox::switchOffForRoot()
{
    if (::geteuid() != 0 || qgetenv(VariableName) == "1")
        return false;
    qputenv(VariableName, "1");
    std::fputs("OVManager: running as root, so the page renderer's sandbox is switched off.\n", stderr);
    return true;
}

} // namespace ov::console
