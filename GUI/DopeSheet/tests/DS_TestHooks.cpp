#include "AS_SceneModelHooks.h"

namespace pellar::test {

// The sheet's edits store cells on the clipboard and in their undo steps,
// which needs the scene model's payload classes, as the program has them.
void InstallHooks()
{
    AS_InstallSceneModelHooks();
}

} // namespace pellar::test
