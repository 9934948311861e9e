#include "CameraListWidgetIntr.h"

// The interface's meta-object lives in this library.
