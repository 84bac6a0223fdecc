// Capture of image blocks into program arrays and their placement with the put actions.
#include "graphics_fixture.h"

#include "runtime/graphics/blocks.h"
#include "runtime/graphics/lines.h"

#include <climits>
#include <vector>

namespace {

// Exercises get_block and put_block by copying page pixels into a block_array and comparing the
// packed bytes, or the pixels after placement, with known values. A block opens with two 16-bit
// words for width and height, followed by rows packed to suit the screen mode. Arrays start out
// filled with 0x5A bytes, so elements that keep that value show where a capture stopped or that it
// wrote nothing. Failures arrive in error_state.pending_error, and a pending error turns both
// calls into no-ops, so it must be cleared before the next call can act.
constexpr int16_t UNTOUCHED = 0x5A5A;

// A program array of 16-bit integers and the view of it from element 0.
struct block_array {
    // Marks "no length given". It lies outside the lengths the tests pass, which include 0 and -4,
    // so those reach the record unchanged.
    static constexpr int32_t WHOLE = INT32_MAX;
    explicit block_array(size_t elements) : words(elements, UNTOUCHED) {}
    // The whole array, or the given byte length.
    array_view_record* view(int32_t bytes = WHOLE) {
        // The one record is refilled on each call, so a later view of the same array replaces the
        // length set by an earlier one.
        record.data = reinterpret_cast<uint8_t*>(words.data());
        record.byte_length = bytes != WHOLE ? bytes : int32_t(words.size() * 2);
        return &record;
    }
    uint8_t byte(size_t i) const { return reinterpret_cast<const uint8_t*>(words.data())[i]; }
    std::vector<int16_t> words;
    array_view_record record;
};

using block_test = graphics_page_test;

TEST_F(block_test, SixteenByFourteenInModeNineIsFourPlanesOfTwoBytesPerRow) {
    fill_with_pattern();
    block_array block(70);
    get_block(40, 20, 55, 33, block.view(), 0, 0);
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    EXPECT_EQ(block.words[0], 16);
    EXPECT_EQ(block.words[1], 14);
    for (int32_t r = 0; r < 14; ++r)
        for (int32_t c = 0; c < 16; ++c) {
            uint32_t value = 0;
            for (int plane = 0; plane < 4; ++plane) {
                // Skips the 4 header bytes, then 8 bytes per row and 2 per plane, leftmost pixel
                // in the high bit. Row 1, plane 2, column 9 is bit 6 of byte 4 + 8 + 4 + 1 = 17.
                const uint8_t b = block.byte(4 + r * 8 + plane * 2 + c / 8);
                value |= ((b >> (7 - c % 8)) & 1u) << plane;
            }
            ASSERT_EQ(value, pixel(40 + c, 20 + r)) << r << "," << c;
        }
    // 4 + 14 rows x 8 bytes = 116 bytes, or 58 words, so words 58 to 69 must keep their fill.
    for (size_t i = 58; i < 70; ++i)
        EXPECT_EQ(block.words[i], UNTOUCHED) << i; // 116 bytes
    EXPECT_EQ(page().gfx_x, 55.0f);
    EXPECT_EQ(page().gfx_y, 33.0f);
}

TEST_F(block_test, NinePixelsWideUsesTwoBytesPerPlaneWithClearPadding) {
    // Lit well past column 8, so clear padding bits cannot come from dark neighbours on the page.
    fill_pixel_box(0, 0, 20, 1, 15);
    block_array block(10);
    get_block(0, 0, 8, 1, block.view(), 0, 0);
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    EXPECT_EQ(block.words[0], 9);
    EXPECT_EQ(block.words[1], 2);
    // Colour 15 sets all four planes: eight pixels give 0xFF, and the ninth takes only the high
    // bit of the next byte, 0x80.
    for (size_t i = 4; i < 20; i += 2) {
        EXPECT_EQ(block.byte(i), 0xFF) << i;
        EXPECT_EQ(block.byte(i + 1), 0x80) << i + 1;
    }
}

TEST_F(block_test, RelativeSecondCornerUnderTheDrillWindowCoversTheMappedPixels) {
    set_window_coords(0, 110, 640, -240, 3);
    block_array block(40);
    // x 310 maps to pixel 310 (309.52), x 326 to 325 (325.49): 16 pixels, not 17.
    get_block(310, 0, 16, 0, block.view(), 0, 2);
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    EXPECT_EQ(block.words[0], 16);
    EXPECT_EQ(block.words[1], 1);
    // The cursor keeps the logical x, 310 + 16, not the mapped pixel 325.
    EXPECT_EQ(page().gfx_x, 326.0f);
}

struct layout_case {
    int32_t mode;
    // Pixels in most modes, but bits in modes 1 and 13: 13 x 2 = 26 and 13 x 8 = 104.
    int16_t width_word; // for the 13 x 5 block
    // Includes the 4-byte header. Rows are padded to whole bytes, so 13 pixels of 2 bits (26 bits)
    // take 4 bytes.
    int32_t block_bytes;
};

class block_layout_test : public graphics_page_test,
                          public ::testing::WithParamInterface<layout_case> {};

TEST_P(block_layout_test, CaptureAndPlacementRoundTrip) {
    const layout_case c = GetParam();
    use_page(160, 100, c.mode);
    const size_t cell = page().bytes_per_pixel;
    for (size_t i = 0; i < size_t(160) * 100 * cell; ++i)
        page().pixels[i] = uint8_t(i * 37 + i / 160);
    // Values beyond the mode's colours would lose bits when packed, and the comparison after
    // placement would then fail.
    if (cell == 1)
        for (size_t i = 0; i < 160 * 100; ++i)
            page().pixels[i] &= page().colour_mask;

    block_array block(200);
    get_block(3, 2, 15, 6, block.view(), 0, 0);
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    EXPECT_EQ(block.words[0], c.width_word);
    EXPECT_EQ(block.words[1], 5);
    // The first byte past the block is unchanged and the last byte inside it is written, which
    // pins the size from both sides.
    EXPECT_EQ(block.byte(c.block_bytes), 0x5A);
    EXPECT_NE(block.byte(c.block_bytes - 1), 0x5A);

    // Passes the exact block size, so a placement that demanded even one byte more would fail
    // here. The target does not overlap the source, which can still be compared afterwards.
    put_block(100, 50, block.view(c.block_bytes), 1, 0, 0);
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t x = 0; x < 13; ++x)
            for (size_t b = 0; b < cell; ++b)
                ASSERT_EQ(page().pixels[((50 + r) * 160 + 100 + x) * cell + b],
                          page().pixels[((2 + r) * 160 + 3 + x) * cell + b])
                    << r << "," << x;
}

INSTANTIATE_TEST_SUITE_P(Layouts, block_layout_test,
                         ::testing::Values(layout_case{2, 13, 4 + 5 * 2},    // 1 bit
                                           layout_case{1, 26, 4 + 5 * 4},    // 2 bits
                                           layout_case{9, 13, 4 + 5 * 8},    // 4 bits
                                           layout_case{13, 104, 4 + 5 * 13}, // 8 bits
                                           layout_case{32, 13, 4 + 5 * 52}));

TEST_F(block_test, OneAndTwoBitRowsPackFromTheHighBits) {
    use_page(16, 4, 2);
    const uint8_t mono[] = {1, 0, 1, 1, 0, 0, 0, 0, 1};
    std::copy(std::begin(mono), std::end(mono), page().pixels);
    block_array block(8);
    get_block(0, 0, 8, 0, block.view(), 0, 0);
    // Pixels 1,0,1,1,0,0,0,0 read as binary 10110000; the ninth starts a new byte.
    EXPECT_EQ(block.byte(4), 0xB0);
    EXPECT_EQ(block.byte(5), 0x80);

    use_page(16, 4, 1);
    const uint8_t four[] = {1, 2, 3, 0, 3};
    std::copy(std::begin(four), std::end(four), page().pixels);
    get_block(0, 0, 4, 0, block.view(), 0, 0);
    // Five pixels of 2 bits. 1,2,3,0 pack as 01 10 11 00 = 0x6C, and the last 3 as 11 000000 =
    // 0xC0.
    EXPECT_EQ(block.words[0], 10);
    EXPECT_EQ(block.byte(4), 0x6C);
    EXPECT_EQ(block.byte(5), 0xC0);
}

TEST_F(block_test, XorTwiceRestoresThePage) {
    fill_with_pattern();
    block_array block(200);
    get_block(0, 0, 30, 9, block.view(), 0, 0);
    const std::vector<uint8_t> before(page().pixels, page().pixels + 640 * 350);
    // Actions 0 and 5 both combine by exclusive or, so one undoes the other.
    put_block(101, 57, block.view(), 0, 0, 0);
    EXPECT_NE(std::vector<uint8_t>(page().pixels, page().pixels + 640 * 350), before);
    put_block(101, 57, block.view(), 5, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(page().pixels, page().pixels + 640 * 350), before);
}

TEST_F(block_test, ActionsCombineWithTheDestination) {
    // Source 6 (0110) over destination 10 (1010): 0 and 5 xor to 12, 1 copies 6, 2 copies the
    // inverted source 9, 3 ands to 2, 4 ors to 14.
    const std::pair<int32_t, uint8_t> cases[] = {{0, 12}, {1, 6}, {2, 9}, {3, 2}, {4, 14}, {5, 12}};
    fill_pixel_box(0, 0, 0, 0, 6);
    block_array block(8);
    get_block(0, 0, 0, 0, block.view(), 0, 0);
    for (const auto& [action, expected] : cases) {
        // Restores the destination, which the previous action has overwritten.
        fill_pixel_box(10, 10, 10, 10, 10);
        put_block(10, 10, block.view(), action, 0, 0);
        EXPECT_EQ(pixel(10, 10), expected) << action;
    }
}

TEST_F(block_test, KeyColourPixelsAreNotDrawn) {
    fill_pixel_box(0, 0, 1, 0, 7);
    fill_pixel_box(2, 0, 3, 0, 3);
    block_array block(8);
    get_block(0, 0, 3, 0, block.view(), 0, 0);
    fill_pixel_box(10, 10, 13, 10, 1);
    // Flag 4 turns on the key colour; 0x13 is masked to the mode's 4 bits, giving 3, so the two
    // pixels of colour 3 leave the background 1 in place.
    put_block(10, 10, block.view(), 1, 0x13, 4);
    EXPECT_EQ(pixel(10, 10), 7);
    EXPECT_EQ(pixel(11, 10), 7);
    EXPECT_EQ(pixel(12, 10), 1);
    EXPECT_EQ(pixel(13, 10), 1);
}

TEST_F(block_test, OffPagePlacementIsErrorFiveUnlessClipped) {
    fill_pixel_box(0, 0, 15, 13, 9);
    block_array block(58);
    get_block(0, 0, 15, 13, block.view(), 0, 0);
    // Clears the source so that lit_pixels counts only what the placements draw.
    fill_pixel_box(0, 0, 15, 13, 0);

    // The block is 16 x 14, so x 630 would reach column 645 and y 340 row 353; the other two start
    // before the page.
    const float off_page[][2] = {{630, 100}, {-1, 100}, {100, 340}, {100, -3}};
    for (const auto& at : off_page) {
        clear_runtime_errors();
        put_block(at[0], at[1], block.view(), 1, 0, 0);
        EXPECT_EQ(error_state.pending_error.load(), 5u) << at[0] << "," << at[1];
        EXPECT_EQ(lit_pixels(), 0);
    }
    clear_runtime_errors();
    // Flag 2 clips instead of failing: columns 630-639 by rows 340-349 remain, 100 pixels.
    put_block(630, 340, block.view(), 1, 0, 2);
    EXPECT_EQ(error_state.pending_error.load(), 0u);
    EXPECT_EQ(lit_in(630, 340, 639, 349), 100);
    EXPECT_EQ(lit_pixels(), 100);
    put_block(-10, -10, block.view(), 1, 0, 2);
    // Six columns and four rows of the 16 x 14 block are left after cutting 10 from each: 24
    // pixels.
    EXPECT_EQ(lit_in(0, 0, 5, 3), 24);
    EXPECT_EQ(lit_pixels(), 124);
}

TEST_F(block_test, UndersizedArraysAreErrorFiveAndUntouched) {
    fill_with_pattern();
    block_array block(58);
    // One byte short of the 116 needed; the size is checked before anything is stored.
    get_block(0, 0, 15, 13, block.view(115), 0, 0);
    EXPECT_EQ(error_state.pending_error.load(), 5u);
    for (int16_t w : block.words)
        ASSERT_EQ(w, UNTOUCHED);

    clear_runtime_errors();
    get_block(0, 0, 15, 13, block.view(116), 0, 0);
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    const std::vector<uint8_t> before(page().pixels, page().pixels + 640 * 350);
    // One byte short of the block, shorter than the header, empty and negative.
    for (int32_t bytes : {115, 3, 0, -4}) {
        clear_runtime_errors();
        put_block(200, 200, block.view(bytes), 5, 0, 0);
        EXPECT_EQ(error_state.pending_error.load(), 5u) << bytes;
    }
    EXPECT_EQ(std::vector<uint8_t>(page().pixels, page().pixels + 640 * 350), before);
}

TEST_F(block_test, CaptureOffThePageNeedsAnOffPageColour) {
    block_array block(20);
    get_block(636, 0, 643, 0, block.view(), 0, 0);
    EXPECT_EQ(error_state.pending_error.load(), 5u);
    for (int16_t w : block.words)
        ASSERT_EQ(w, UNTOUCHED);

    clear_runtime_errors();
    fill_pixel_box(636, 0, 639, 0, 1);
    // Flag 4 supplies a colour for the four columns past 639, where the same capture without it
    // failed.
    get_block(636, 0, 643, 0, block.view(), 0x12, 4);
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    // Planes of 1,1,1,1,2,2,2,2 (off-page colour 0x12 masked to 2).
    EXPECT_EQ(block.byte(4), 0xF0);
    EXPECT_EQ(block.byte(5), 0x0F);
    EXPECT_EQ(block.byte(6), 0x00);
    EXPECT_EQ(block.byte(7), 0x00);
}

TEST_F(block_test, OnlyARelativePointMovesTheCursor) {
    block_array block(8);
    get_block(0, 0, 1, 1, block.view(), 0, 0);
    // Set after the capture, because get_block itself moves the cursor to its second corner.
    page().gfx_x = 50;
    page().gfx_y = 60;
    put_block(100, 100, block.view(), 1, 0, 0);
    EXPECT_EQ(page().gfx_x, 50.0f);
    // Flag 1 makes the point relative: 50 + 5 and 60 + 6, and the cursor follows.
    put_block(5, 6, block.view(), 1, 0, 1);
    EXPECT_EQ(page().gfx_x, 55.0f);
    EXPECT_EQ(page().gfx_y, 66.0f);
}

TEST_F(block_test, InvalidPlacementsAreErrorFive) {
    block_array block(8);
    struct bad_case {
        int32_t mode;
        int16_t width_word;
        int32_t action;
    };
    // Width words 3 and 12 are not whole pixels at 2 and 8 bits, actions 6 and -1 fall outside 0
    // to 5, and mode 0 is a text page. The 16-byte array is large enough for these one-row blocks,
    // so size is not the cause.
    const bad_case cases[] = {{1, 3, 1}, {13, 12, 1}, {9, 1, 6}, {9, 1, -1}, {0, 1, 1}};
    for (const auto& c : cases) {
        clear_runtime_errors();
        use_page(c.mode == 0 ? 80 : 64, 25, c.mode);
        block.words[0] = c.width_word;
        block.words[1] = 1;
        put_block(0, 0, block.view(), c.action, 0, 0);
        EXPECT_EQ(error_state.pending_error.load(), 5u) << c.mode << " " << c.width_word;
    }
    get_block(0, 0, 1, 1, block.view(), 0, 0); // text read page
    EXPECT_EQ(error_state.pending_error.load(), 5u);
}

TEST_F(block_test, PendingErrorDoesNothing) {
    fill_with_pattern();
    block_array block(58);
    raise_error(9);
    get_block(0, 0, 15, 13, block.view(), 0, 0);
    for (int16_t w : block.words)
        ASSERT_EQ(w, UNTOUCHED);
    block.words[0] = 1;
    block.words[1] = 1;
    put_block(0, 0, block.view(), 1, 0, 0);
    EXPECT_EQ(pixel(0, 0), 0);
    // Still the starting column; a capture that ran would have moved it to 15.
    EXPECT_EQ(page().gfx_x, 320.0f);
}

} // namespace
