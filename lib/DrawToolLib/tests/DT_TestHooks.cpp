#include "AS_SceneModelHooks.h"
#include "DT_OverlayWidget.h"

namespace pellar::test {

// The tools' tests run with the scene model's hooks installed, as the
// program does.
void InstallHooks()
{
    AS_InstallSceneModelHooks();
    DT_InstallOverlayWidget();
}

} // namespace pellar::test
