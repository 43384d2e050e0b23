/*
 * Checks that parse_bound recognises its infinity tokens by text, not value.
 */
#include <gtest/gtest.h>

#include "cplex_wrapper.h"

TEST(ParseBound, InfinityTokens) {
    EXPECT_EQ(parse_bound("1000"), 1e20);
    EXPECT_EQ(parse_bound("-1000"), -1e20);
    EXPECT_EQ(parse_bound("1000.0"), 1000.0);
}
