#include "AS_SceneModelHooks.h"

namespace pellar::test {

// The scene model's tests run with its hooks installed, as the program does.
void InstallHooks()
{
    AS_InstallSceneModelHooks();
}

} // namespace pellar::test
