#pragma once

#include <QString>

namespace ov::test {

// Whether every folder above `folder` lets other users pass, so that a program
// run as another user can reach it.
bool othersReach(const QString& folder);

} // namespace ov::test
