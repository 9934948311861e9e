#pragma once

// Installs the application's answers to what the tools and the drawing code
// ask of it (KVOAppCommandInterface, KVOAppRenderInterface). Called once at
// start-up; the services forward to the running application object and
// answer as a program without windows while there is none.
void KVOInstallAppServices();
