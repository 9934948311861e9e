// The precompiled header of the test programs: the shared one and
// GoogleTest, whose assertion templates every test source instantiates.
#pragma once

#include "PellarPch.h"

#include <gtest/gtest.h>
