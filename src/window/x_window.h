// A window of the program's own on an X display, through XCB: the connection, the window and what
// the window manager is told of it, the pointer, and the screen's pixels at the window's scale,
// shown through shared memory where the server is on this machine, else sent in requests.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "window/frame_painter.h"

namespace celbox {

class XWindow {
 public:
  // Connects to the display DISPLAY names and asks for what the window needs, without waiting
  // for the answers; null, with the reason in `error`, when there is no display.
  static std::unique_ptr<XWindow> Connect(std::string& error);
  ~XWindow();
  XWindow(const XWindow&) = delete;
  XWindow& operator=(const XWindow&) = delete;

  // Makes the window at `scale` times the PC screen of `screenWidth` x `screenHeight` pixels (0:
  // twice, where the display has room for that), centred, and maps it; false with the reason in
  // `error`.
  bool open(int scale, int screenWidth, int screenHeight, std::string& error);

  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t window() const { return window_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The size the window was given last (by its ConfigureNotify).
  void resized(int width, int height) {
    width_ = width;
    height_ = height;
  }
  bool isDeleteRequest(const xcb_client_message_event_t& message) const;
  bool broken() const { return xcb_connection_has_error(connection_) != 0; }

  // Where the server scales: the PC screen's pixels as they go to it, for the painter to paint
  // into; null where the program scales them itself.
  uint32_t* screenPixels() { return source_ != 0 ? image(1) : nullptr; }
  // Shows the rectangle `rect` of the PC screen's pixels `screen` (kScreenWidth x kScreenHeight)
  // where `layout` puts the screen in the window.
  void draw(const uint32_t* screen, PixelRect rect, const Layout& layout);
  // How the pixels go: scaled by the server (RENDER), through shared memory.
  bool serverScales() const { return source_ != 0; }
  bool sharedMemory() const { return shmSegment_ != 0; }

  // Hides the system pointer over the window, or shows it again.
  void hidePointer(bool hide);
  // Asks for the user's attention (the window manager may flash it) or stops asking.
  void demandAttention(bool urgent);

 private:
  XWindow() = default;
  void setUpScaling();
  uint32_t* image(int scale);
  void freeImage();
  bool attachSharedMemory(std::size_t bytes);
  // Sends the image's rectangle (x, y, w, h) to `drawable` at (toX, toY).
  void put(uint32_t drawable, int x, int y, int w, int h, int toX, int toY);

  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_gcontext_t gc_ = 0;
  xcb_cursor_t blank_ = 0;
  uint8_t depth_ = 24;
  int width_ = 0, height_ = 0;
  xcb_atom_t protocols_ = 0, deleteWindow_ = 0;
  xcb_intern_atom_cookie_t atomCookies_[5]{};
  // The screen at scale 1 on the server, scaled into the window by RENDER where it has that.
  xcb_pixmap_t screenPixmap_ = 0;
  uint32_t source_ = 0, target_ = 0;  // RENDER pictures of the pixmap and the window
  int sourceScale_ = 0;
  bool shmUsable_ = false;
  uint32_t shmSegment_ = 0;
  // The screen's pixels as they go to the server: at scale 1 where it scales them, else at the
  // layout's. Mapped shared memory, or heap_'s data.
  uint32_t* pixels_ = nullptr;
  std::size_t pixelBytes_ = 0;
  std::vector<uint32_t> heap_;
  std::vector<uint32_t> chunk_;  // rows gathered for a request
  int imageWidth_ = 0, imageHeight_ = 0, imageScale_ = 0;
};

}  // namespace celbox
