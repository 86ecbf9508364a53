#include "tests/support/TempFolder.h"

#include "common/settings/ProgramFolder.h"

namespace ov::test {

TempFolder::TempFolder() : previous_(ProgramFolder::path())
{
    ProgramFolder::setPath(dir_.path());
}

TempFolder::~TempFolder()
{
    ProgramFolder::setPath(previous_);
}

} // namespace ov::test
