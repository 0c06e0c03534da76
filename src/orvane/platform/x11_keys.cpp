/*
 * Turns an X11 key symbol into the window's named key by scanning a constant table until a row
 * matches. Several symbols may lead to one key: both cases of a letter, both Num Lock meanings of
 * a keypad key, or Tab and its shifted form. The lookup keeps no state, so the window's event code
 * can ask at each press and release and gets the same answer for the same symbol.
 */
#include "orvane/platform/x11_keys.hpp"

#include <X11/keysym.h>

#include <array>

namespace orvane::platform::x11 {
namespace {

using enum input::WindowKey;

// One symbol and the key it stands for. A key may fill several rows, but a symbol listed twice
// would only ever give its first row's key.
struct KeyRow {
    unsigned long keysym;
    input::WindowKey key;
};

// Letters are listed in both cases, since some layouts give the capital as the first
// level; the keypad keys under both their Num Lock meanings.
constexpr KeyRow kKeys[] = {
    {XK_0, Key0}, {XK_1, Key1}, {XK_2, Key2}, {XK_3, Key3}, {XK_4, Key4},
    {XK_5, Key5}, {XK_6, Key6}, {XK_7, Key7}, {XK_8, Key8}, {XK_9, Key9},
    {XK_a, A}, {XK_b, B}, {XK_c, C}, {XK_d, D}, {XK_e, E}, {XK_f, F}, {XK_g, G}, {XK_h, H}, {XK_i, I},
    {XK_j, J}, {XK_k, K}, {XK_l, L}, {XK_m, M}, {XK_n, N}, {XK_o, O}, {XK_p, P}, {XK_q, Q}, {XK_r, R},
    {XK_s, S}, {XK_t, T}, {XK_u, U}, {XK_v, V}, {XK_w, W}, {XK_x, X}, {XK_y, Y}, {XK_z, Z},
    {XK_A, A}, {XK_B, B}, {XK_C, C}, {XK_D, D}, {XK_E, E}, {XK_F, F}, {XK_G, G}, {XK_H, H}, {XK_I, I},
    {XK_J, J}, {XK_K, K}, {XK_L, L}, {XK_M, M}, {XK_N, N}, {XK_O, O}, {XK_P, P}, {XK_Q, Q}, {XK_R, R},
    {XK_S, S}, {XK_T, T}, {XK_U, U}, {XK_V, V}, {XK_W, W}, {XK_X, X}, {XK_Y, Y}, {XK_Z, Z},
    {XK_F1, F1}, {XK_F2, F2}, {XK_F3, F3}, {XK_F4, F4}, {XK_F5, F5}, {XK_F6, F6}, {XK_F7, F7},
    {XK_F8, F8}, {XK_F9, F9}, {XK_F10, F10}, {XK_F11, F11}, {XK_F12, F12}, {XK_F13, F13},
    {XK_F14, F14}, {XK_F15, F15},
    {XK_Down, Down}, {XK_Left, Left}, {XK_Right, Right}, {XK_Up, Up},
    {XK_apostrophe, Apostrophe}, {XK_grave, Backquote}, {XK_backslash, Backslash}, {XK_comma, Comma},
    {XK_equal, Equal}, {XK_bracketleft, LeftBracket}, {XK_minus, Minus}, {XK_period, Period},
    {XK_bracketright, RightBracket}, {XK_semicolon, Semicolon}, {XK_slash, Slash},
    {XK_BackSpace, Backspace}, {XK_Delete, Delete}, {XK_End, End}, {XK_Return, Enter},
    {XK_Escape, Escape}, {XK_Home, Home}, {XK_Insert, Insert}, {XK_Menu, Menu},
    {XK_Page_Down, PageDown}, {XK_Page_Up, PageUp}, {XK_Pause, Pause}, {XK_space, Space},
    {XK_Tab, Tab}, {XK_ISO_Left_Tab, Tab}, {XK_Num_Lock, NumLock}, {XK_Caps_Lock, CapsLock},
    {XK_Scroll_Lock, ScrollLock},
    {XK_Shift_L, LeftShift}, {XK_Shift_R, RightShift}, {XK_Control_L, LeftCtrl}, {XK_Control_R, RightCtrl},
    {XK_KP_0, NumPad0}, {XK_KP_1, NumPad1}, {XK_KP_2, NumPad2}, {XK_KP_3, NumPad3}, {XK_KP_4, NumPad4},
    {XK_KP_5, NumPad5}, {XK_KP_6, NumPad6}, {XK_KP_7, NumPad7}, {XK_KP_8, NumPad8}, {XK_KP_9, NumPad9},
    {XK_KP_Insert, NumPad0}, {XK_KP_End, NumPad1}, {XK_KP_Down, NumPad2}, {XK_KP_Page_Down, NumPad3},
    {XK_KP_Left, NumPad4}, {XK_KP_Begin, NumPad5}, {XK_KP_Right, NumPad6}, {XK_KP_Home, NumPad7},
    {XK_KP_Up, NumPad8}, {XK_KP_Page_Up, NumPad9},
    {XK_KP_Decimal, NumPadDot}, {XK_KP_Delete, NumPadDot}, {XK_KP_Divide, NumPadSlash},
    {XK_KP_Multiply, NumPadAsterisk}, {XK_KP_Subtract, NumPadMinus}, {XK_KP_Add, NumPadPlus},
    {XK_KP_Enter, NumPadEnter},
    {XK_Alt_L, LeftAlt}, {XK_Alt_R, RightAlt}, {XK_ISO_Level3_Shift, RightAlt},
    {XK_Super_L, LeftSuper}, {XK_Super_R, RightSuper},
};

}  // namespace

std::optional<input::WindowKey> key_for_keysym(unsigned long keysym) {
    // The match is exact, with no folding of case, which is why XK_a and XK_A each need a row. No
    // symbol is repeated, so the order of the rows does not change the result.
    for (const KeyRow& row : kKeys)
        if (row.keysym == keysym) return row.key;
    // Not an error: the window's set_key() ignores such a key, so it never reaches the key lists.
    // XK_ampersand, for one, has no row.
    return std::nullopt;
}

}  // namespace orvane::platform::x11
