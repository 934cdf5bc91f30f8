// Events for the window as its X server would send them, built for the tests and sent to the
// window through the server, and the server's view of the window.
#pragma once

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "window/x_window.h"
#include "xkb_keymaps.h"

namespace celbox::testing {

using XEvent = std::array<char, 32>;

namespace xstate {
inline constexpr uint16_t kShift = 1, kLock = 2, kCtrl = 4, kAlt = 8, kNum = 16, kButton1 = 0x100;
}

template <typename Event>
XEvent Bytes(const Event& event) {
  static_assert(sizeof(Event) <= sizeof(XEvent));
  XEvent bytes{};
  std::memcpy(bytes.data(), &event, sizeof event);
  return bytes;
}

// The US keymap of an X server's usual key codes.
inline xkb_keymap* UsKeymap() {
  static Keymaps keymaps;
  static xkb_keymap* us = keymaps.keymap("us");
  return us;
}

// A press and a release of the key of this X key code in this state.
inline std::vector<XEvent> Key(uint32_t keycode, uint16_t state = 0) {
  xcb_key_press_event_t press{};
  press.response_type = XCB_KEY_PRESS;
  press.detail = static_cast<xcb_keycode_t>(keycode);
  press.state = state;
  press.same_screen = 1;
  xcb_key_release_event_t release = press;
  release.response_type = XCB_KEY_RELEASE;
  return {Bytes(press), Bytes(release)};
}

// The key XKB names `name` ("AC01").
inline std::vector<XEvent> Key(const char* name, uint16_t state = 0) {
  return Key(KeyCode(UsKeymap(), name), state);
}

// The keys that type this ASCII text on a US keyboard.
inline std::vector<XEvent> Typed(std::string_view text) {
  std::vector<XEvent> events;
  xkb_keymap* us = UsKeymap();
  for (char character : text) {
    const xkb_keysym_t wanted = xkb_utf32_to_keysym(static_cast<uint8_t>(character));
    for (xkb_keycode_t code = xkb_keymap_min_keycode(us); code <= xkb_keymap_max_keycode(us);
         ++code) {
      bool found = false;
      for (xkb_level_index_t level = 0; level < 2 && !found; ++level) {
        const xkb_keysym_t* symbols = nullptr;
        if (xkb_keymap_key_get_syms_by_level(us, code, 0, level, &symbols) == 1 &&
            symbols[0] == wanted) {
          for (const XEvent& event : Key(code, level == 1 ? xstate::kShift : 0)) {
            events.push_back(event);
          }
          found = true;
        }
      }
      if (found) break;
    }
  }
  return events;
}

inline XEvent Motion(int x, int y, uint16_t buttons = 0) {
  xcb_motion_notify_event_t motion{};
  motion.response_type = XCB_MOTION_NOTIFY;
  motion.event_x = static_cast<int16_t>(x);
  motion.event_y = static_cast<int16_t>(y);
  motion.state = buttons;
  motion.same_screen = 1;
  return Bytes(motion);
}

inline XEvent Button(bool pressed, int button, int x, int y) {
  xcb_button_press_event_t event{};
  event.response_type = static_cast<uint8_t>(pressed ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE);
  event.detail = static_cast<xcb_button_t>(button);
  event.event_x = static_cast<int16_t>(x);
  event.event_y = static_cast<int16_t>(y);
  event.same_screen = 1;
  return Bytes(event);
}

inline xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// What a window manager sends when the window's close button is pressed.
inline XEvent DeleteWindow(const XWindow& x) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = x.window();
  message.type = Atom(x.connection(), "WM_PROTOCOLS");
  message.data.data32[0] = Atom(x.connection(), "WM_DELETE_WINDOW");
  return Bytes(message);
}

// Waits until the server has done what was asked of it before: the events it sent back by then
// are queued for the window.
inline void RoundTrip(const XWindow& x) {
  std::free(xcb_get_input_focus_reply(x.connection(), xcb_get_input_focus(x.connection()),
                                      nullptr));
}

// Sent to the window through its server, as the server's own would come.
inline void Send(const XWindow& x, const std::vector<XEvent>& events) {
  for (const XEvent& event : events) {
    xcb_send_event(x.connection(), 0, x.window(), 0, event.data());
  }
  RoundTrip(x);
}

// Binds the euro sign to a key the PC lacks (F13) on the server, as a program that types keys
// the keymap lacks does; its key code.
inline uint32_t BindEuroSign(const XWindow& x) {
  const uint32_t code = KeyCode(UsKeymap(), "FK13");
  const xcb_keysym_t euro = 0x20AC;
  xcb_change_keyboard_mapping(x.connection(), 1, static_cast<xcb_keycode_t>(code), 1, &euro);
  RoundTrip(x);
  return code;
}

// Moves the window to the corner of the screen and gives it this size.
inline void Resize(const XWindow& x, int width, int height) {
  const uint32_t values[] = {0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  xcb_configure_window(x.connection(), x.window(),
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  RoundTrip(x);
}

// The window's pixels as the server holds them, row by row; empty where they cannot be read.
inline std::vector<uint32_t> WindowPixels(const XWindow& x) {
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      x.connection(),
      xcb_get_image(x.connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.window(), 0, 0,
                    static_cast<uint16_t>(x.width()), static_cast<uint16_t>(x.height()), ~0u),
      nullptr);
  std::vector<uint32_t> pixels;
  if (image != nullptr &&
      xcb_get_image_data_length(image) == x.width() * x.height() * 4) {
    pixels.resize(static_cast<std::size_t>(x.width()) * x.height());
    std::memcpy(pixels.data(), xcb_get_image_data(image), pixels.size() * 4);
  }
  std::free(image);
  return pixels;
}

}  // namespace celbox::testing
