#pragma once

// Installs the art library behind the scene model's access to it (its
// nodes, template items and template manager). The program's start and the
// test programs call it once; calling it again changes nothing.
void TB_InstallSceneModelAccess();
