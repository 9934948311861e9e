#pragma once

// The libraries below the scene model reach the open project through hooks:
// the storage layer (current scene, project folder), the colour model (the
// current animation set), the scene-planning settings (the current scene's
// frame range), the column settings (levels and scenes) and the classes of
// drag, clipboard and undo payloads. This installs
// every one of them; the program's start and the test programs call it once,
// before a project is opened. Calling it again changes nothing.
void AS_InstallSceneModelHooks();

// The colour model's link, installed by AS_InstallSceneModelHooks.
void AS_InstallColorModelLink();
