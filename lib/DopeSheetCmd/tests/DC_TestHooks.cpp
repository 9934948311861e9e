#include "AS_SceneModelHooks.h"
#include "DD_FileDragAdapter.h"
#include "TB_SceneModelAccess.h"

namespace pellar::test {

// The commands' tests run with the scene model's hooks installed (the
// payload classes among them), the art library behind the scene model and
// the template drop behind the library, as the program does.
void InstallHooks()
{
    AS_InstallSceneModelHooks();
    TB_InstallSceneModelAccess();
    DD_InstallTemplateDrop();
}

} // namespace pellar::test
