#include "AS_SceneModelHooks.h"

namespace pellar::test {

// The scene tools' tests run with the scene model's hooks installed (the
// clipboard payload classes among them), as the program does.
void InstallHooks()
{
    AS_InstallSceneModelHooks();
}

} // namespace pellar::test
