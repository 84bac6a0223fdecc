// X key events -> neutral key events. A key's identity comes from its first keysym (what
// the key is, whatever the modifiers: Alt stays Alt with Shift held, Tab stays Tab); the
// character comes from the keysym for the event's state without Ctrl and Alt, so that the
// user's layout, Shift, AltGr and Caps Lock apply.
#include "platform/linux/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

struct keysym_key {
    KeySym symbol;
    platform_key key;
};

// Keys known by what they are, whatever the state.
constexpr keysym_key identity_keys[] = {
    {XK_Shift_L, platform_key::left_shift},      {XK_Shift_R, platform_key::right_shift},
    {XK_Control_L, platform_key::left_ctrl},     {XK_Control_R, platform_key::right_ctrl},
    {XK_Alt_L, platform_key::left_alt},          {XK_Alt_R, platform_key::right_alt},
    {XK_Meta_L, platform_key::left_alt},         {XK_Meta_R, platform_key::right_alt},
    {XK_Scroll_Lock, platform_key::scroll_lock}, {XK_Num_Lock, platform_key::num_lock},
    {XK_Caps_Lock, platform_key::caps_lock},     {XK_Tab, platform_key::tab},
    {XK_ISO_Left_Tab, platform_key::tab},        {XK_Return, platform_key::enter},
    {XK_BackSpace, platform_key::backspace},     {XK_Escape, platform_key::escape},
    {XK_Break, platform_key::break_key},
};

// Keys without a character, as the state gives them (the keypad's digits with Num Lock,
// its cursor keys without).
constexpr keysym_key named_keys[] = {
    {XK_KP_Enter, platform_key::keypad_enter},
    {XK_F1, platform_key::f1},
    {XK_F2, platform_key::f2},
    {XK_F3, platform_key::f3},
    {XK_F4, platform_key::f4},
    {XK_F5, platform_key::f5},
    {XK_F6, platform_key::f6},
    {XK_F7, platform_key::f7},
    {XK_F8, platform_key::f8},
    {XK_F9, platform_key::f9},
    {XK_F10, platform_key::f10},
    {XK_F11, platform_key::f11},
    {XK_F12, platform_key::f12},
    {XK_Up, platform_key::up},
    {XK_Down, platform_key::down},
    {XK_Left, platform_key::left},
    {XK_Right, platform_key::right},
    {XK_Home, platform_key::home},
    {XK_End, platform_key::end},
    {XK_Prior, platform_key::page_up},
    {XK_Next, platform_key::page_down},
    {XK_Insert, platform_key::insert},
    {XK_Delete, platform_key::delete_key},
    {XK_KP_Up, platform_key::up},
    {XK_KP_Down, platform_key::down},
    {XK_KP_Left, platform_key::left},
    {XK_KP_Right, platform_key::right},
    {XK_KP_Home, platform_key::home},
    {XK_KP_End, platform_key::end},
    {XK_KP_Prior, platform_key::page_up},
    {XK_KP_Next, platform_key::page_down},
    {XK_KP_Insert, platform_key::insert},
    {XK_KP_Delete, platform_key::delete_key},
};

struct keypad_character {
    KeySym symbol;
    char character;
};
constexpr keypad_character keypad_characters[] = {
    {XK_KP_Add, '+'},     {XK_KP_Subtract, '-'}, {XK_KP_Multiply, '*'}, {XK_KP_Divide, '/'},
    {XK_KP_Decimal, '.'}, {XK_KP_Space, ' '},    {XK_KP_Equal, '='},    {XK_KP_0, '0'},
    {XK_KP_1, '1'},       {XK_KP_2, '2'},        {XK_KP_3, '3'},        {XK_KP_4, '4'},
    {XK_KP_5, '5'},       {XK_KP_6, '6'},        {XK_KP_7, '7'},        {XK_KP_8, '8'},
    {XK_KP_9, '9'},
};

bool find_key(const keysym_key* table, size_t count, KeySym symbol, platform_key& key) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].symbol == symbol) {
            key = table[i].key;
            return true;
        }
    return false;
}

} // namespace

uint32_t unicode_of_keysym(KeySym symbol) {
    // Latin-1 keysyms are their own characters; others carry Unicode above 0x01000000.
    if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF))
        return uint32_t(symbol);
    if ((symbol & 0xFF000000) == 0x01000000) return uint32_t(symbol & 0x00FFFFFF);
    for (const keypad_character& entry : keypad_characters)
        if (entry.symbol == symbol) return uint8_t(entry.character);
    return 0;
}

platform_key_event neutral_key_event(Display* display, unsigned keycode, unsigned state,
                                     bool down) {
    platform_key_event event;
    event.down = down;
    event.physical_key = keycode;
    event.modifiers.shift = (state & ShiftMask) != 0;
    event.modifiers.ctrl = (state & ControlMask) != 0;
    event.modifiers.alt = (state & Mod1Mask) != 0;

    const KeySym first = XkbKeycodeToKeysym(display, KeyCode(keycode), 0, 0);
    if (first == XK_Pause) {
        event.key = event.modifiers.ctrl ? platform_key::break_key : platform_key::pause;
        return event;
    }
    if (find_key(identity_keys, sizeof identity_keys / sizeof identity_keys[0], first, event.key))
        return event;

    KeySym symbol = NoSymbol;
    unsigned used_modifiers = 0;
    XkbLookupKeySym(display, KeyCode(keycode), state & ~(ControlMask | Mod1Mask), &used_modifiers,
                    &symbol);
    if (find_key(named_keys, sizeof named_keys / sizeof named_keys[0], symbol, event.key))
        return event;
    event.key = platform_key::character;
    event.character = unicode_of_keysym(symbol);
    return event;
}
