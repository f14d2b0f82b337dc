// Scores written out in a test: the text parsed, or the test fails.
#pragma once

#include "score.h"

#include <gtest/gtest.h>

#include <string>

// The score of a text that must parse; a parse error fails the calling test
// with its message.
inline score parse_score(const std::string &text)
{
    score s;
    std::string error;
    EXPECT_TRUE(score_parse(text, s, error)) << error;
    return s;
}
