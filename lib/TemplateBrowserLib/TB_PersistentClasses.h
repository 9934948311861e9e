#pragma once

// Registers the library's node classes (catalogues, folders, templates,
// images, movies, sounds) with the class registry. Called once at start-up
// (again: nothing happens).
void TB_InstallPersistentClasses();
