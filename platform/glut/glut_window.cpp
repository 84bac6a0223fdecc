// The freeglut window: one texture made from each new frame and one textured rectangle per
// draw, in a double-buffered RGBA window without depth or multisampling (one 1:1 textured
// rectangle needs neither, and a software GL driver would draw four samples per pixel).
#include "platform/glut/glut_window.h"

#include <GL/glew.h>
// GLEW must come before the window library's GL headers.
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Without a timer, the longest the event loop sleeps before it lets the runtime look at
// the window again (a size asked for and never granted is noticed so).
constexpr long long IDLE_DRAW_MS = 250;

struct glut_window_record {
    platform_window_handlers handlers;
    int32_t frame_period_ms = 16;
    long long timer_due_ms = 0;
    int32_t client_width = 640;
    int32_t client_height = 400;
    GLuint texture = 0;
    int32_t texture_width = 0; // texture size, larger than the frame when padded
    int32_t texture_height = 0;
    int32_t frame_width = 0; // size of the frame the texture holds
    int32_t frame_height = 0;
};
glut_window_record window;

void alert(const std::string& text) {
    platform_message_box("Alert", text.c_str(), platform_message_box_buttons::ok);
}

int32_t next_power_of_two(int32_t n) {
    int32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Padded copy: the column right of the image repeats its last column and the row below
// repeats its last row, so that filtering at the edge sees only the frame's own colours.
std::vector<uint32_t> padded_copy(const platform_frame& frame, int32_t width, int32_t height) {
    std::vector<uint32_t> padded(size_t(width) * size_t(height), 0);
    for (int32_t y = 0; y < frame.height; ++y) {
        const uint32_t* row = frame.pixels + size_t(y) * frame.width;
        std::copy(row, row + frame.width, padded.begin() + ptrdiff_t(y) * width);
        if (frame.width < width) padded[size_t(y) * width + frame.width] = row[frame.width - 1];
    }
    if (frame.height < height)
        std::copy_n(padded.begin() + ptrdiff_t(frame.height - 1) * width, width,
                    padded.begin() + ptrdiff_t(frame.height) * width);
    return padded;
}

void upload_frame(const platform_frame& frame) {
    if (window.texture != 0) glDeleteTextures(1, &window.texture);
    window.texture = 0;
    glGenTextures(1, &window.texture);
    if (window.texture == 0) {
        alert("Invalid software_screen_hardware_frame!!");
        return;
    }
    window.frame_width = frame.width;
    window.frame_height = frame.height;
    glBindTexture(GL_TEXTURE_2D, window.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    while (glGetError() != GL_NO_ERROR) {
    }
    // In memory each colour word is B, G, R, A: the upload takes it as BGRA bytes.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame.width, frame.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 frame.pixels);
    window.texture_width = frame.width;
    window.texture_height = frame.height;
    if (glGetError() == GL_NO_ERROR) return;

    const int32_t padded_width = next_power_of_two(frame.width);
    const int32_t padded_height = next_power_of_two(frame.height);
    const std::vector<uint32_t> padded = padded_copy(frame, padded_width, padded_height);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, padded_width, padded_height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, padded.data());
    window.texture_width = padded_width;
    window.texture_height = padded_height;
    if (glGetError() == GL_NO_ERROR) return;

    window.texture_width = frame.width;
    window.texture_height = frame.height;
    const GLint result = gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, frame.width, frame.height,
                                           GL_BGRA, GL_UNSIGNED_BYTE, frame.pixels);
    if (result != 0) {
        alert("gluBuild2DMipmaps failed");
        alert(std::to_string(result));
    }
    if (glIsTexture(window.texture) == GL_FALSE) alert("Invalid software_screen_hardware_frame!");
}

void set_2d_state() {
    glViewport(0, 0, window.client_width, window.client_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Origin top-left, y down.
    glOrtho(0.0, window.client_width, window.client_height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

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

void draw_texture(const platform_frame_placement& map) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, window.texture);
    const GLint filter = map.smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Only the frame's own texels are sampled, even in a padded texture.
    const float u1 = 0.01f / float(window.texture_width);
    const float v1 = 0.01f / float(window.texture_height);
    const float u2 = (float(window.frame_width) - 0.01f) / float(window.texture_width);
    const float v2 = (float(window.frame_height) - 0.01f) / float(window.texture_height);
    const GLfloat coords[] = {u1, v1, u2, v1, u2, v2, u1, v1, u2, v2, u1, v2};
    const auto width = int32_t(0.99f + float(window.frame_width) * map.scale_x);
    const auto height = int32_t(0.99f + float(window.frame_height) * map.scale_y);
    draw_rectangle(float(map.x1), float(map.y1), float(map.x1 + width), float(map.y1 + height),
                   coords);
    glDisable(GL_TEXTURE_2D);

    if (map.bar_sides == 0) return;
    const auto w = float(window.client_width);
    const auto h = float(window.client_height);
    glColor3f(0.0f, 0.0f, 0.0f);
    if (map.bar_sides == 1) {
        draw_rectangle(0.0f, 0.0f, float(map.x1), h, nullptr);
        draw_rectangle(float(map.x2 + 1), 0.0f, w, h, nullptr);
    } else {
        draw_rectangle(0.0f, 0.0f, w, float(map.y1), nullptr);
        draw_rectangle(0.0f, float(map.y2 + 1), w, h, nullptr);
    }
    glColor3f(1.0f, 1.0f, 1.0f);
}

void display_callback() {
    if (window.handlers.draw != nullptr) window.handlers.draw();
}

void reshape_callback(int width, int height) {
    window.client_width = width;
    window.client_height = height;
    if (window.handlers.resized != nullptr) window.handlers.resized(width, height);
}

// About display-rate redraw requests a second: the request, a short pause, then the timer
// again for the rest of the period.
void timer_callback(int) {
    glutPostRedisplay();
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    int next = window.frame_period_ms - 4;
    if (next < 1) next = 1;
    window.timer_due_ms = glut_now_ms() + next;
    glutTimerFunc(unsigned(next), timer_callback, 0);
}

// The mouse is registered with the window but not used by this system.
void mouse_callback(int, int, int, int) {}
void motion_callback(int, int) {}
void mouse_wheel_callback(int, int, int, int) {}

} // namespace

long long glut_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

platform_window_status glut_open_window(const platform_window_setup& setup,
                                        const platform_window_handlers& handlers) {
    window.handlers = handlers;
    window.frame_period_ms = setup.frame_period_ms;
    window.client_width = setup.width;
    window.client_height = setup.height;
    // The window library takes the options it knows out of the argument vector; it gets one
    // of its own so that the program keeps its arguments as received.
    static char program_name[] = "micrometro";
    static char* arguments[] = {program_name, nullptr};
    int argument_count = 1;
    glutInit(&argument_count, arguments);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(setup.width, setup.height);
    if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0) return platform_window_status::no_display_mode;
    glutCreateWindow(setup.title.c_str());

    const GLenum glew_status = glewInit();
    if (glew_status != GLEW_OK)
        alert(reinterpret_cast<const char*>(glewGetErrorString(glew_status)));

    glutDisplayFunc(display_callback);
    // A backend that is woken for each new frame asks for no timer (period 0).
    if (setup.frame_period_ms > 0) {
        window.timer_due_ms = glut_now_ms() + 8;
        glutTimerFunc(8, timer_callback, 0);
    }
    glutMouseFunc(mouse_callback);
    glutMotionFunc(motion_callback);
    glutPassiveMotionFunc(motion_callback);
    glutReshapeFunc(reshape_callback);
    glutMouseWheelFunc(mouse_wheel_callback);
    return platform_window_status::opened;
}

const platform_window_handlers& glut_handlers() {
    return window.handlers;
}

long long glut_timer_due_ms() {
    if (window.frame_period_ms <= 0) return glut_now_ms() + IDLE_DRAW_MS;
    return window.timer_due_ms;
}

void glut_request_draw() {
    glutPostRedisplay();
}

void glut_show(const platform_frame& frame, const platform_frame_placement& placement) {
    set_2d_state();
    if ((frame.new_pixels && frame.pixels != nullptr) || window.texture == 0) {
        if (frame.pixels == nullptr) return; // nothing to draw yet
        upload_frame(frame);
    }
    if (window.texture != 0) draw_texture(placement);
    glutSwapBuffers();
}

void glut_resize(int32_t width, int32_t height) {
    glutReshapeWindow(width, height); // also leaves full screen
    glutPostRedisplay();
}

void glut_enter_full_screen() {
    glutFullScreen();
}
