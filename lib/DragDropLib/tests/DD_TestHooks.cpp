#include "DD_PersistentClasses.h"

namespace pellar::test {

// The payload records are registered as the program registers them.
void InstallHooks()
{
    DD_InstallPersistentClasses();
}

} // namespace pellar::test
