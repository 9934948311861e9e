#include "AS_SceneModelHooks.h"

namespace pellar::test {

// The tools' tests run with the scene model's hooks installed, as the
// program does.
void InstallHooks()
{
    AS_InstallSceneModelHooks();
}

} // namespace pellar::test
