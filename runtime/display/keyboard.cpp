#include "runtime/display/keyboard.h"

#include "runtime/display/legacy_memory.h"

std::atomic<uint8_t> program_paused{0};

void keyboard_callback(unsigned char key, int, int) {
    char_key_event(key, 1);
}
void keyboard_up_callback(unsigned char key, int, int) {
    char_key_event(key, 0);
}
void special_callback(int key, int, int) {
    special_key_event(key, 1);
}
void special_up_callback(int key, int, int) {
    special_key_event(key, 0);
}
void char_key_event(int, int) {}
void special_key_event(int, int) {}
void on_key_down(int32_t) {}
void on_key_up(int32_t) {}
bool is_key_held(int32_t) {
    return false;
}
void update_bios_key_flags() {
    legacy_memory[BIOS_KEY_FLAGS_3] = 0x10;
}
rt_string* inkey() {
    return nullptr;
}
rt_string* input_chars(int32_t, int32_t, int32_t) {
    return nullptr;
}
void sync_lock_keys() {}

void init_keyboard_state() {
    update_bios_key_flags();
    legacy_memory[BIOS_KEY_HEAD] = 0x1E;
    legacy_memory[BIOS_KEY_HEAD + 1] = 0;
    legacy_memory[BIOS_KEY_TAIL] = 0x1E;
    legacy_memory[BIOS_KEY_TAIL + 1] = 0;
}
