/*
 * Checks font_cell, which maps a byte to the top-left texture coordinate of its cell in a 16 by 16
 * font picture: column = code % 16 and row = code / 16, each divided by 16. For example, 'A' is
 * 65, which gives column 1 and row 4.
 */
#include "shell/font.h"

#include <gtest/gtest.h>

TEST(FontCell, EveryByteHasItsOwnCell)
{
    struct cell_case {
        unsigned char code;
        int column, row;
    };
    const cell_case cases[] = {
        {'A', 1, 4}, {'0', 0, 3}, {' ', 0, 2}, {'\n', 10, 0}, {1, 1, 0},
        {0x80, 0, 8}, {0xE9, 9, 14}, {0xF1, 1, 15}, {0xFF, 15, 15},
    };
    for (const cell_case &c : cases) {
        font_cell_origin origin = font_cell(c.code);
        EXPECT_EQ(origin.u, c.column / 16.0f) << int(c.code);
        EXPECT_EQ(origin.v, c.row / 16.0f) << int(c.code);
    }
    // The cells tile the picture: 256 distinct origins, all inside it.
    for (int code = 0; code < 256; code++) {
        font_cell_origin origin = font_cell((unsigned char)code);
        EXPECT_GE(origin.u, 0.0f);
        EXPECT_LE(origin.u + 0.0625f, 1.0f);
        EXPECT_GE(origin.v, 0.0f);
        EXPECT_LE(origin.v + 0.0625f, 1.0f);
        EXPECT_EQ((int)(origin.v * 16) * 16 + (int)(origin.u * 16), code);
    }
}
