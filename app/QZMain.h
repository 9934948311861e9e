#pragma once

// The program's run, shared by main() and the tests that start the program
// the way a user does.

// What must be settled before the application object exists: every canvas
// shares one OpenGL context, whose format the toolkit fixes when the
// application is built, and the product's configuration answers from the
// first step of the start on.
void QZPrepareStart();

// The whole run: prepares, builds the application, runs its event loop and
// says why when the start fails. What main() returns.
int QZRun(int argc, char** argv);
