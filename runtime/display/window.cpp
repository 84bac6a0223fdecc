// The window's renderer on the main thread: takes the newest finished frame, uploads it
// as a texture and draws it 1:1 (or scaled in full screen), keeps a windowed window at
// the frame's size, and cycles the full-screen presentations on Alt+Enter.
#include "runtime/display/window.h"

#include "platform/platform.h"
#include "runtime/core/startup.h"
#include "runtime/display/frame_builder.h"
#include "runtime/display/keyboard.h"

#include <GL/glew.h>

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

int64_t last_rendered_frame = 0;
int32_t window_exposed = 0;
int32_t window_timer_due = 0;
int32_t presentation_mode = 0;
int32_t full_screen_mode = 0;
// A mode of 0 to 2 that waits for apply_full_screen_request, or -1 for none. While it is not -1,
// display_callback keeps drawing and the windowed size is left alone.
int32_t full_screen_request = -1;
int32_t full_screen_smooth = 0;
// A value of 1 or 2 makes cycle_presentation pass over steps of the other full-screen mode; the
// windowed step is accepted whatever this holds.
int32_t full_screen_only_mode = 0;
int32_t full_screen_smooth_rule = 0;
int32_t window_width = 640;
int32_t window_height = 400;
// Starts at 1, so a full-screen request waits until reshape_callback has delivered a first window
// size.
int32_t reshape_pending = 1;
int32_t resize_mode = 0;
double display_rate = 60.0;

namespace {

int32_t previous_window_width = 640;
int32_t previous_window_height = 400;
int32_t window_reshaped = 0;
int32_t swap_held_back = 0; // drawn while paused, not shown yet
int32_t snap_window_to_frame = 1;
int32_t render_width = 0;
int32_t render_height = 0;
int32_t last_frame_width = 0; // frame size of the previous windowed draw
int32_t last_frame_height = 0;
// Guards display_callback against being entered again while a draw is under way; each way out of
// the draw has to clear it.
bool drawing = false;

// Zero means there is no texture: display_callback then uploads even an unchanged slot, and skips
// draw_frame if that fails.
GLuint frame_texture = 0;
// Texture coordinates are divided by this size, so it must match whichever upload attempt
// succeeded.
int32_t texture_width = 0; // texture size, larger than the frame when padded
int32_t texture_height = 0;

void alert(const std::string& text) {
    if (platform.message_box != nullptr)
        platform.message_box("Alert", text.c_str(), MESSAGE_BOX_OK);
}

// Doubles from 1 until n is reached: 640 gives 1024, 400 gives 512, and an exact power such as 512
// stays as it is.
int32_t next_power_of_two(int32_t n) {
    int32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Padded copy: the column right of the image repeats its last column and the row below
// repeats its last row, so that filtering at the edge sees only the frame's own colours.
std::vector<uint32_t> padded_copy(const frame_slot& slot, int32_t width, int32_t height) {
    std::vector<uint32_t> padded(size_t(width) * size_t(height), 0);
    for (int32_t y = 0; y < slot.height; ++y) {
        const uint32_t* row = slot.pixels + size_t(y) * slot.width;
        std::copy(row, row + slot.width, padded.begin() + ptrdiff_t(y) * width);
        // With a 640 wide frame in a 1024 wide texture, column 640 gets a copy of pixel 639; the
        // columns after it stay zero.
        if (slot.width < width) padded[size_t(y) * width + slot.width] = row[slot.width - 1];
    }
    // Runs after the loop, so the copied row already contains its repeated edge pixel and the
    // corner texel is filled too.
    if (slot.height < height)
        std::copy_n(padded.begin() + ptrdiff_t(slot.height - 1) * width, width,
                    padded.begin() + ptrdiff_t(slot.height) * width);
    return padded;
}

// Replaces the texture with the slot's pixels, trying three ways in turn: the exact frame size, a
// copy padded to powers of two for drivers that refuse other sizes, and finally gluBuild2DMipmaps,
// which rescales the image itself.
void upload_frame(const frame_slot& slot) {
    if (frame_texture != 0) glDeleteTextures(1, &frame_texture);
    frame_texture = 0;
    glGenTextures(1, &frame_texture);
    if (frame_texture == 0) {
        alert("Invalid software_screen_hardware_frame!!");
        return;
    }
    glBindTexture(GL_TEXTURE_2D, frame_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Errors left by earlier GL calls are drained here; otherwise the check after glTexImage2D
    // would blame this upload for them and go on to the padded copy needlessly.
    while (glGetError() != GL_NO_ERROR) {
    }
    // In memory each colour word is B, G, R, A: the upload takes it as BGRA bytes.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, slot.width, slot.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 slot.pixels);
    texture_width = slot.width;
    texture_height = slot.height;
    if (glGetError() == GL_NO_ERROR) return;

    const int32_t padded_width = next_power_of_two(slot.width);
    const int32_t padded_height = next_power_of_two(slot.height);
    const std::vector<uint32_t> padded = padded_copy(slot, padded_width, padded_height);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, padded_width, padded_height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, padded.data());
    texture_width = padded_width;
    texture_height = padded_height;
    if (glGetError() == GL_NO_ERROR) return;

    // GLU may rescale the image, but the picture still fills the whole texture. Dividing by the
    // frame's own size makes the coordinates run from about 0 to about 1, which fits whatever size
    // GLU chose.
    texture_width = slot.width;
    texture_height = slot.height;
    const GLint result = gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, slot.width, slot.height, GL_BGRA,
                                           GL_UNSIGNED_BYTE, slot.pixels);
    if (result != 0) {
        alert("gluBuild2DMipmaps failed");
        alert(std::to_string(result));
    }
    if (glIsTexture(frame_texture) == GL_FALSE) alert("Invalid software_screen_hardware_frame!");
}

// Sets one GL unit to one window pixel, so the positions from map_frame_to_window can be used
// directly as vertices. It relies on window_width and window_height being those last reported by
// reshape_callback.
void set_2d_state() {
    glViewport(0, 0, window_width, window_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, window_width, window_height, 0.0, -1.0, 1.0); // origin top-left, y down
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws two triangles that share the diagonal from (x1, y1) to (x2, y2). The texture coordinates
// must be six pairs in the same corner order; with null the rectangle takes the current colour. GL
// reads both arrays during glDrawArrays, so they need to live only until then.
void draw_rectangle(float x1, float y1, float x2, float y2, const GLfloat* texture_coords) {
    const GLfloat vertices[] = {x1, y1, x2, y1, x2, y2, x1, y1, x2, y2, x1, y2};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    if (texture_coords != nullptr) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, texture_coords);
    }
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void draw_frame(const frame_mapping& map) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, frame_texture);
    // The minifying filter has to be set as well: GL's default for it expects mipmaps, and a
    // texture uploaded with level 0 alone would count as incomplete.
    const GLint filter = map.smooth != 0 ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Texels replace the current colour, so the glColor3f calls for the bars cannot tint the
    // frame.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Only the frame's own texels are sampled, even in a padded texture.
    const float u1 = 0.01f / float(texture_width);
    const float v1 = 0.01f / float(texture_height);
    // For a 640 wide frame in a 1024 wide texture this is 639.99 / 1024, just inside the last
    // frame column.
    const float u2 = (float(render_width) - 0.01f) / float(texture_width);
    const float v2 = (float(render_height) - 0.01f) / float(texture_height);
    const GLfloat coords[] = {u1, v1, u2, v1, u2, v2, u1, v1, u2, v2, u1, v2};
    // Adding 0.99 before truncating absorbs float error: a product of 1727.9999 still gives 1728,
    // while an exact 640 gives 640.99 and stays 640.
    const auto width = int32_t(0.99f + float(render_width) * map.scale_x);
    const auto height = int32_t(0.99f + float(render_height) * map.scale_y);
    draw_rectangle(float(map.x1), float(map.y1), float(map.x1 + width), float(map.y1 + height),
                   coords);
    glDisable(GL_TEXTURE_2D);

    if (map.bar_sides == 0) return;
    glColor3f(0.0f, 0.0f, 0.0f);
    if (map.bar_sides == 1) {
        // The map's x2 and y2 are the last pixels covered by the frame, so the second bar begins
        // one pixel further on.
        draw_rectangle(0.0f, 0.0f, float(map.x1), float(window_height), nullptr);
        draw_rectangle(float(map.x2 + 1), 0.0f, float(window_width), float(window_height), nullptr);
    } else {
        draw_rectangle(0.0f, 0.0f, float(window_width), float(map.y1), nullptr);
        draw_rectangle(0.0f, float(map.y2 + 1), float(window_width), float(window_height), nullptr);
    }
    glColor3f(1.0f, 1.0f, 1.0f);
}

// A windowed window is put back to the frame's size whenever it differs.
void reshape_window_to(int32_t width, int32_t height) {
    glutReshapeWindow(width, height);
    glutPostRedisplay();
    // Stays set until reshape_callback reports a size; meanwhile full-screen requests and
    // proportion corrections wait.
    reshape_pending = 1;
}

// A scaled window keeps the frame's proportions after the user resized it.
void keep_window_proportions(bool frame_size_changed, bool user_resized) {
    if (frame_size_changed) {
        reshape_window_to(render_width, render_height);
        return;
    }
    if (!user_resized || reshape_pending != 0 || render_width <= 0) return;
    // The width the user chose is kept and the height follows from it: a 640x400 frame in a window
    // 800 wide gives 500. The correction itself comes back as a reshape, but the height then
    // matches and no further one is asked for.
    const auto height =
        int32_t(float(window_width) * float(render_height) / float(render_width) + 0.5f);
    if (height != window_height && height > 0) reshape_window_to(window_width, height);
}

void keep_window_at_frame_size(bool user_resized) {
    // In full screen, or with a request pending, the remembered frame size is left untouched, so a
    // frame size that changed meanwhile is still noticed at the next windowed draw.
    if (full_screen_mode != 0 || full_screen_request != -1) return;
    const bool frame_size_changed =
        render_width != last_frame_width || render_height != last_frame_height;
    last_frame_width = render_width;
    last_frame_height = render_height;
    if (resize_mode != 0) {
        keep_window_proportions(frame_size_changed, user_resized);
        return;
    }
    const bool differs = window_width != render_width || window_height != render_height;
    // With snapping off, a size chosen by the user stands until the frame itself changes size.
    if (differs && (snap_window_to_frame != 0 || frame_size_changed))
        reshape_window_to(render_width, render_height);
}

void apply_full_screen_request() {
    // A request that finds a resize still unanswered is kept, not dropped: display_callback draws
    // again while one is pending and so comes back here.
    if (reshape_pending != 0 || full_screen_request == -1) return;
    if (full_screen_request == 0) {
        if (full_screen_mode != 0) {
            reshape_pending = 1;
            glutReshapeWindow(render_width, render_height); // also leaves full screen
            glutPostRedisplay();
            full_screen_mode = 0;
        }
    } else {
        // Going between stretched and proportional needs no window call, since the window already
        // fills the screen; only the mapping changes.
        if (full_screen_mode == 0) glutFullScreen();
        full_screen_mode = full_screen_request;
    }
    full_screen_request = -1;
}

} // namespace

// Works out the rectangle, with inclusive corners, that the frame covers in the window, its scale
// and which sides need black bars. Full-screen mode takes precedence over the windowed resize
// setting.
frame_mapping map_frame_to_window(int32_t fw, int32_t fh, int32_t ww, int32_t wh,
                                  int32_t full_screen, int32_t smooth_in_full_screen,
                                  int32_t resize) {
    frame_mapping map;
    bool scaling = false;
    bool keep_proportions = false;
    if (full_screen == 1 || full_screen == 2) {
        scaling = true;
        keep_proportions = full_screen == 2;
        map.smooth = smooth_in_full_screen;
    } else {
        scaling = resize == 1 || resize == 2;
        map.smooth = resize == 2 ? 1 : 0;
    }
    map.x2 = fw - 1;
    map.y2 = fh - 1;
    // At equal sizes each texel meets one pixel, so smoothing is switched off whatever was asked
    // for.
    if (fw == ww && fh == wh) {
        map.smooth = 0;
        return map;
    }
    if (!scaling || fw <= 0 || fh <= 0 || ww <= 0 || wh <= 0) return map;
    const float window_ratio = float(ww) / float(wh);
    const float frame_ratio = float(fw) / float(fh);
    if (keep_proportions && window_ratio != frame_ratio) {
        if (window_ratio > frame_ratio) {
            // Window wider than the frame, bars left and right: 640x400 in 1920x1080 gives d =
            // 1728, x from 96 to 1823 and a scale of 2.7 both ways. The two 1.0f scales are
            // placeholders, replaced below.
            const auto d = int32_t(frame_ratio * float(wh));
            map = {ww / 2 - d / 2, 0, ww / 2 - d / 2 + d - 1, wh - 1, 1.0f, 1.0f, map.smooth, 1};
        } else {
            // Window taller than the frame, bars above and below: 640x400 in 1280x1024 gives d =
            // 800, y from 112 to 911 and a scale of 2.
            const auto d = int32_t(float(ww) / frame_ratio);
            map = {0, wh / 2 - d / 2, ww - 1, wh / 2 - d / 2 + d - 1, 1.0f, 1.0f, map.smooth, 2};
        }
    } else {
        map.x1 = 0;
        map.y1 = 0;
        map.x2 = ww - 1;
        map.y2 = wh - 1;
    }
    map.scale_x = float(map.x2 - map.x1 + 1) / float(fw);
    map.scale_y = float(map.y2 - map.y1 + 1) / float(fh);
    return map;
}

void display_callback() {
    if (drawing) return;
    drawing = true;
    bool slot_changed = false;
    const frame_slot* slot = take_newest_frame(slot_changed);
    const int64_t finished = last_finished_frame.load();
    // Only a new picture, a new window size or a lost picture is drawn: an unchanged page
    // costs nothing here, which matters with a software GL driver.
    const bool pause_ended = swap_held_back != 0 && (program_paused.load() & 1) == 0;
    if (slot == nullptr || !(slot_changed || full_screen_request != -1 || window_reshaped != 0 ||
                             window_exposed != 0 || pause_ended)) {
        drawing = false;
        return;
    }
    window_exposed = 0;
    render_width = slot->width;
    render_height = slot->height;
    const bool user_resized = window_reshaped != 0;
    window_reshaped = 0;
    // Must come before apply_full_screen_request, which clears the request that
    // keep_window_at_frame_size checks. Both run before the mapping, which depends on the mode
    // they leave in force.
    keep_window_at_frame_size(user_resized);
    apply_full_screen_request();

    const frame_mapping map =
        map_frame_to_window(render_width, render_height, window_width, window_height,
                            full_screen_mode, full_screen_smooth, resize_mode);
    set_2d_state();
    // A redraw for a new window size or a lost picture reuses the existing texture.
    if (slot_changed || frame_texture == 0) upload_frame(*slot);
    if (frame_texture != 0) draw_frame(map);

    last_rendered_frame = finished;
    swap_held_back = program_paused.load() & 1;
    if (swap_held_back == 0) glutSwapBuffers();
    drawing = false;
}

// Records any size report, whether the user or reshape_window_to caused it. It draws nothing
// itself; window_reshaped makes the next display_callback do so.
void reshape_callback(int width, int height) {
    previous_window_width = window_width;
    previous_window_height = window_height;
    window_width = width;
    window_height = height;
    reshape_pending = 0;
    window_reshaped = 1;
}

void timer_callback(int) {
    glutPostRedisplay();
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    // The 4 ms already slept are taken off the interval: at 60 draws per second, 16 - 4 leaves a
    // 12 ms timer. High rates are held at 1 ms.
    int next = int(1000.0 / display_rate) - 4;
    if (next < 1) next = 1;
    window_timer_due = ms_clock() + next;
    // A GLUT timer fires once, so each call has to arm the next or the regular redraws would stop.
    glutTimerFunc(unsigned(next), timer_callback, 0);
}

// The mouse is registered with the window but not used by this system.
void mouse_callback(int, int, int, int) {}
void motion_callback(int, int) {}
void passive_motion_callback(int, int) {}
void mouse_wheel_callback(int, int, int, int) {}

void cycle_presentation() {
    // 0 windowed, 1 stretched sharp, 2 stretched smooth, 3 proportional sharp, 4 smooth.
    const int32_t current = full_screen_request != -1 ? full_screen_request : full_screen_mode;
    // Rebuilds the step from mode and smoothing: proportional with smoothing is 3 + 1 = 4, and the
    // next press wraps round to windowed.
    int32_t step = current == 0 ? 0 : (current == 1 ? 1 : 3) + (full_screen_smooth != 0);
    int32_t mode = 0;
    for (int tries = 0; tries < 5; ++tries) {
        step = (step + 1) % 5;
        mode = step == 0 ? 0 : (step <= 2 ? 1 : 2);
        const bool smooth = step == 2 || step == 4;
        full_screen_smooth = smooth ? 1 : 0;
        // Windowed is accepted before the filters are looked at, so the search ends there if no
        // full-screen step fits. With only mode 2 allowed, a press from windowed skips steps 1 and
        // 2 and stops at 3.
        if (step == 0) break;
        if (full_screen_only_mode > 0 && full_screen_only_mode != mode) continue;
        if (full_screen_smooth_rule == 1 && !smooth) continue;
        if (full_screen_smooth_rule == -1 && smooth) continue;
        break;
    }
    // A step back to the mode in force cancels a request still pending.
    full_screen_request = mode != full_screen_mode ? mode : -1;
    presentation_mode = step;
    // Going from step 1 to 2 keeps mode 1 and leaves no request, and display_callback does not
    // test the smoothing flag, so the change needs this flag as well.
    force_frame_rebuild = 1;
}
