#pragma once

// Lets VS_Framework::CreateOpenGLFramework and CreateCoreGraphicsFramework
// make the back ends of this library current. The application calls it
// once at start-up, before choosing a back end.
void VS_InstallBackEnds();
