// The attribute table and the monochrome mapping.
#include <gtest/gtest.h>

#include "kit/attributes.h"
#include "kit/kit.h"

using namespace kit;

TEST(Attributes, InitialTableAndConversionAtWriteTime) {
    kit_test_start();
    const std::pair<int, int> expected[] = {
        {0, 0x07},  {16, 0x70}, {52, 0x1F}, {42, 0x01}, {43, 0x03}, {44, 0x04}, {45, 0x0E},
        {46, 0x02}, {47, 0x20}, {48, 0x0A}, {49, 0x2A}, {50, 0x30}, {51, 0x0B}, {0x4E, 0x4E},
    };
    for (auto [code, byte] : expected) EXPECT_EQ(kit_attribute_byte(code), byte) << code;

    KitWindow w;
    kit_window_define(w, 0, 0, 1, 5, 45, nullptr);
    kit_window_puts(w, "a");
    kit_set_attribute_byte(45, 0x4E);
    kit_window_puts(w, "b");
    // The byte in force when a cell is written stays in that cell.
    EXPECT_EQ(kit_screen_attr(0, 0), 0x0E);
    EXPECT_EQ(kit_screen_attr(0, 1), 0x4E);
    kit_test_start();
    EXPECT_EQ(kit_attribute_byte(45), 0x0E);  // a fresh start has the defaults again
}

TEST(Attributes, MonochromeMapping) {
    const std::pair<int, int> cases[] = {
        {0x2A, 0x78}, {0x0B, 0x0F}, {0x03, 0x07}, {0x01, 0x01}, {0x00, 0x00}, {0x1F, 0x78},
    };
    for (auto [in, out] : cases) EXPECT_EQ(mono_attribute(static_cast<uint8_t>(in)), out) << in;
}

TEST(Attributes, VideoMode) {
    kit_test_start();
    EXPECT_EQ(kit_get_video_mode(), 3);
    kit_set_video_mode(7);
    EXPECT_EQ(kit_get_video_mode(), 7);
    kit_set_video_mode(5);  // not a text mode the kit knows
    EXPECT_EQ(kit_get_video_mode(), 7);
}
