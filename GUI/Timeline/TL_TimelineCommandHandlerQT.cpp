#include "TL_TimelineCommandHandlerQT.h"
