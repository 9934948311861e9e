#include "UT_String.h"
#include <gtest/gtest.h>
TEST(UTString, Placeholder) { UT_String s; EXPECT_TRUE(s.empty()); }
