#include "GR_PenStyleObservable.h"

// Constant-initialised; the priority orders its destruction after every
// ordinary static object, and after the process-wide pen-style manager,
// which unregisters from it.
__attribute__((init_priority(1000))) constinit GR_ProcessPenStyleObservable GR_GlobalPenStyleObservable;
