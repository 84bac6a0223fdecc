// Images and screen pages: the image record, the image table, the page table, handles,
// the three page selectors, the mode defaults and the default palettes.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

struct image_record {
    void* mem_ref = nullptr;
    int64_t mem_id = 0;
    uint8_t valid = 0;
    uint8_t is_text = 0;
    uint8_t is_console = 0;
    uint16_t width = 0;  // pixels; columns for a text image
    uint16_t height = 0; // pixels; rows for a text image
    uint8_t bytes_per_pixel = 0;
    uint8_t bits_per_pixel = 0;
    uint32_t colour_mask = 0;
    uint16_t mode = 0;
    uint32_t fore_colour = 0;
    uint32_t back_colour = 0;
    uint32_t draw_colour = 0;
    uint32_t font = 0;
    int16_t top_row = 0;
    int16_t bottom_row = 0;
    int16_t cursor_x = 0;
    int16_t cursor_y = 0;
    uint8_t cursor_visible = 0;
    uint8_t cursor_start = 0;
    uint8_t cursor_stop = 0;
    uint8_t* pixels = nullptr;
    uint32_t flags = 0;
    uint32_t* palette = nullptr;
    int32_t transparent_colour = 0;
    uint8_t no_blend = 0;
    uint8_t hold_cursor = 0;
    uint8_t print_mode = 0;
    // graphics_state group: copied as one unit between pages.
    int32_t view_x1 = 0, view_y1 = 0, view_x2 = 0, view_y2 = 0;
    int32_t view_offset_x = 0, view_offset_y = 0;
    float gfx_x = 0, gfx_y = 0;
    uint8_t coord_mode = 0; // 0 pixels, 1 view, 2 window
    float scale_x = 0, scale_y = 0, offset_x = 0, offset_y = 0;
    float window_x1 = 0, window_y1 = 0, window_x2 = 0, window_y2 = 0;
    double turn_angle = 0;
    double draw_scale = 0;
};

constexpr uint32_t IMAGE_OWNS_PALETTE = 1;
constexpr uint32_t IMAGE_SCREEN_PAGE = 2;
constexpr uint32_t IMAGE_OWNS_PIXELS = 4;

void init_image_table(); // start-up: 4096 zeroed slots, slots 0 and 1 reserved
void init_palettes();    // start-up: copy vga/ega palettes with alpha, mono colours

uint32_t claim_image_slot();
int release_image_slot(uint32_t slot);
uint32_t wrap_image(uint8_t* storage, int32_t width, int32_t height, int32_t mode);
uint32_t new_image(int32_t width, int32_t height, int32_t mode);
int32_t create_image(int32_t width, int32_t height, int32_t mode, uint32_t mask);
int32_t copy_image(int32_t handle, int32_t mode, uint32_t mask);
void free_image(int32_t handle, uint32_t mask);
void set_write_page(int32_t handle);
void set_read_page(int32_t handle);
int32_t get_write_page();
int32_t get_read_page();
int32_t get_display_page();
void ensure_page(int32_t page);
void reset_palette(image_record* image);
void reset_image(uint32_t slot);
void apply_font(uint32_t font, image_record* image);
// Frees the pixel and palette storage the image owns (allocated with calloc), then
// releases its slot.
void discard_image(uint32_t slot);

// Resolves a handle (negative slot or page number) to its record; raises 258 and
// returns null for an invalid handle.
image_record* image_from_handle(int32_t handle);
// Re-derives the three selector references after the image table moved.
void refresh_page_selectors();

// Pause handshake around changes of screen pages (only when the frame builder runs).
void pause_frame_builder();
void resume_frame_builder();
