#include "AS_SceneModelHooks.h"
#include "DD_FileDragAdapter.h"
#include "TB_SceneModelAccess.h"

namespace pellar::test {

// Imports place drawings with the exposure-sheet commands, which need the
// scene model's hooks (the payload classes among them) as the program
// installs them.
void InstallHooks()
{
    AS_InstallSceneModelHooks();
    TB_InstallSceneModelAccess();
    DD_InstallTemplateDrop();
}

} // namespace pellar::test
