#include "AS_SceneModelHooks.h"
#include "TB_SceneModelAccess.h"

namespace pellar::test {

// The panel's tests run with the scene model's hooks and the library's
// access installed, as the program does.
void InstallHooks()
{
    AS_InstallSceneModelHooks();
    TB_InstallSceneModelAccess();
}

} // namespace pellar::test
