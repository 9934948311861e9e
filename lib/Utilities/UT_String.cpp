#include "UT_String.h"
