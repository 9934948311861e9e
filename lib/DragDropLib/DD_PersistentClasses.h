#pragma once

// Registers the persistent classes of drag, clipboard and undo payloads
// with the class registry. Called once at start-up (again: nothing
// happens).
void DD_InstallPersistentClasses();
