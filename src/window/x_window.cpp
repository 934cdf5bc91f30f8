#include "window/x_window.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sys/uio.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace celbox {

namespace {

constexpr int kDefaultScale = 2;
constexpr char kTitle[] = "CelBox";
constexpr char kClass[] = "celbox\0CelBox";  // instance and class, each ended by a NUL

enum Atom { kProtocols, kDeleteWindow, kNetWmName, kUtf8String, kNetWmPid };
constexpr const char* kAtomNames[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME",
                                      "UTF8_STRING", "_NET_WM_PID"};

// Shared memory only reaches a server on this machine: one over the network gets requests.
bool LocalConnection(xcb_connection_t* connection) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  return getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address),
                     &size) == 0 &&
         address.ss_family == AF_UNIX;
}

// The screen's pixels are 32-bit XRGB: the window needs a visual of 24-bit true colour whose
// pixels take 32 bits in the server's images, in this machine's byte order.
bool PlainTrueColour(const xcb_setup_t* setup, const xcb_screen_t* screen) {
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool thirtyTwoBits = false;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
       xcb_format_next(&formats)) {
    if (formats.data->depth == screen->root_depth) {
      thirtyTwoBits = formats.data->bits_per_pixel == 32;
    }
  }
  if (!thirtyTwoBits) return false;
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
       xcb_depth_next(&depths)) {
    if (depths.data->depth != screen->root_depth) continue;
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
         xcb_visualtype_next(&visuals)) {
      const xcb_visualtype_t& visual = *visuals.data;
      if (visual.visual_id == screen->root_visual) {
        return visual._class == XCB_VISUAL_CLASS_TRUE_COLOR && visual.red_mask == 0xFF0000 &&
               visual.green_mask == 0xFF00 && visual.blue_mask == 0xFF;
      }
    }
  }
  return false;
}

// RENDER, by the few requests the window sends: their library would be a package of its own.
xcb_extension_t g_render = {"RENDER", 0};
enum RenderRequest : uint8_t {
  kQueryVersion = 0,
  kQueryPictFormats = 1,
  kCreatePicture = 4,
  kComposite = 8,
  kSetPictureTransform = 28,
  kSetPictureFilter = 30,
};
constexpr uint8_t kOpSource = 1;

// Sends a request whose fields follow its 4-byte header in `body` (XCB fills in the header),
// with `tail` after them padded to 4 bytes; its sequence number.
template <typename Body>
unsigned SendRender(xcb_connection_t* connection, RenderRequest opcode, bool answered, Body& body,
                    const void* tail = nullptr, std::size_t tailSize = 0) {
  static_assert(sizeof(Body) % 4 == 0);
  static const char kPad[4] = {};
  iovec parts[4 + 2];
  parts[2] = {&body, sizeof body};
  parts[3] = {const_cast<void*>(static_cast<const void*>(kPad)), 0};
  parts[4] = {const_cast<void*>(tail), tailSize};
  parts[5] = {const_cast<char*>(kPad), (4 - tailSize % 4) % 4};
  const xcb_protocol_request_t request{tail != nullptr ? 4u : 2u, &g_render, opcode,
                                       static_cast<uint8_t>(answered ? 0 : 1)};
  return xcb_send_request(connection, 0, parts + 2, &request);
}

struct RequestHeader {
  uint8_t major = 0, minor = 0;
  uint16_t length = 0;
};

// The picture format of `visual` in the server's answer to QueryPictFormats; 0 for none.
uint32_t FormatOfVisual(const uint8_t* reply, std::size_t size, uint32_t visual) {
  auto word = [&](std::size_t at) {
    uint32_t value = 0;
    if (at + 4 <= size) std::memcpy(&value, reply + at, 4);
    return value;
  };
  const uint32_t formats = word(8), screens = word(12);
  std::size_t at = 32 + static_cast<std::size_t>(formats) * 28;
  for (uint32_t screen = 0; screen < screens && at + 8 <= size; ++screen) {
    const uint32_t depths = word(at);
    at += 8;
    for (uint32_t depth = 0; depth < depths && at + 8 <= size; ++depth) {
      uint16_t visuals = 0;
      std::memcpy(&visuals, reply + at + 2, 2);
      at += 8;
      for (uint16_t i = 0; i < visuals && at + 8 <= size; ++i, at += 8) {
        if (word(at) == visual) return word(at + 4);
      }
    }
  }
  return 0;
}

}  // namespace

std::unique_ptr<XWindow> XWindow::Connect(std::string& error) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0') {
    error = std::getenv("WAYLAND_DISPLAY") != nullptr
                ? "cannot open a window: no X display (DISPLAY is not set; on Wayland the "
                  "window needs XWayland)"
                : "cannot open a window: no display (DISPLAY is not set)";
    return nullptr;
  }
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    error = std::string("cannot open a window: cannot connect to the display ") + name;
    return nullptr;
  }
  std::unique_ptr<XWindow> x(new XWindow);
  x->connection_ = connection;
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  x->screen_ = screens.rem ? screens.data : nullptr;
  // Asked now, answered while the font is read.
  for (int atom = 0; atom < 5; ++atom) {
    x->atomCookies_[atom] = xcb_intern_atom(
        connection, 0, static_cast<uint16_t>(std::strlen(kAtomNames[atom])), kAtomNames[atom]);
  }
  x->shmUsable_ = LocalConnection(connection);
  if (x->shmUsable_) xcb_prefetch_extension_data(connection, &xcb_shm_id);
  xcb_prefetch_extension_data(connection, &g_render);
  xcb_flush(connection);
  return x;
}

XWindow::~XWindow() {
  freeImage();
  xcb_disconnect(connection_);
}

bool XWindow::open(int scale, int screenWidth, int screenHeight, std::string& error) {
  xcb_atom_t atoms[5] = {};
  for (int atom = 0; atom < 5; ++atom) {
    if (xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection_, atomCookies_[atom], nullptr)) {
      atoms[atom] = reply->atom;
      std::free(reply);
    }
  }
  protocols_ = atoms[kProtocols];
  deleteWindow_ = atoms[kDeleteWindow];
  if (screen_ == nullptr || !PlainTrueColour(xcb_get_setup(connection_), screen_)) {
    error = "cannot open a window: the display has no 24-bit true colour";
    return false;
  }
  depth_ = screen_->root_depth;
  if (scale <= 0) {
    int fits = std::min(screen_->width_in_pixels / screenWidth,
                        screen_->height_in_pixels / screenHeight);
    scale = std::clamp(fits, 1, kDefaultScale);
  }
  width_ = screenWidth * scale;
  height_ = screenHeight * scale;
  const int x = std::max(0, (screen_->width_in_pixels - width_) / 2);
  const int y = std::max(0, (screen_->height_in_pixels - height_) / 2);

  window_ = xcb_generate_id(connection_);
  // Black where the screen does not cover the window: the server fills it, the program need not.
  const uint32_t values[] = {
      screen_->black_pixel,
      XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
          XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS |
          XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
          XCB_EVENT_MASK_FOCUS_CHANGE};
  xcb_create_window(connection_, depth_, window_, screen_->root, static_cast<int16_t>(x),
                    static_cast<int16_t>(y), static_cast<uint16_t>(width_),
                    static_cast<uint16_t>(height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  auto property = [this](xcb_atom_t name, xcb_atom_t type, uint8_t format, uint32_t length,
                         const void* data) {
    if (name != XCB_ATOM_NONE) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, name, type, format, length,
                          data);
    }
  };
  property(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof kTitle - 1, kTitle);
  if (atoms[kUtf8String] != XCB_ATOM_NONE) {
    property(atoms[kNetWmName], atoms[kUtf8String], 8, sizeof kTitle - 1, kTitle);
  }
  property(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass, kClass);
  property(protocols_, XCB_ATOM_ATOM, 32, 1, &deleteWindow_);
  const uint32_t pid = static_cast<uint32_t>(getpid());
  property(atoms[kNetWmPid], XCB_ATOM_CARDINAL, 32, 1, &pid);
  // The size hints: placed by the program, never smaller than the screen at scale 1.
  uint32_t hints[18] = {};
  hints[0] = (1u << 2) | (1u << 4);  // PPosition, PMinSize
  hints[1] = static_cast<uint32_t>(x);
  hints[2] = static_cast<uint32_t>(y);
  hints[5] = static_cast<uint32_t>(screenWidth);
  hints[6] = static_cast<uint32_t>(screenHeight);
  property(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
  demandAttention(false);

  gc_ = xcb_generate_id(connection_);
  const uint32_t noExposures = 0;
  xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  // A pointer of no pixels: its mask pixmap is cleared first, its contents being undefined.
  xcb_pixmap_t empty = xcb_generate_id(connection_);
  xcb_create_pixmap(connection_, 1, empty, window_, 1, 1);
  xcb_gcontext_t clear = xcb_generate_id(connection_);
  const uint32_t zero = 0;
  xcb_create_gc(connection_, clear, empty, XCB_GC_FOREGROUND, &zero);
  const xcb_rectangle_t dot{0, 0, 1, 1};
  xcb_poly_fill_rectangle(connection_, empty, clear, 1, &dot);
  xcb_free_gc(connection_, clear);
  blank_ = xcb_generate_id(connection_);
  xcb_create_cursor(connection_, blank_, empty, empty, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_pixmap(connection_, empty);

  xcb_map_window(connection_, window_);
  if (shmUsable_) {
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    shmUsable_ = shm != nullptr && shm->present;
  }
  // Both asked before either answer is awaited: one round trip to the server.
  xcb_shm_query_version_cookie_t shmVersion{};
  if (shmUsable_) shmVersion = xcb_shm_query_version(connection_);
  setUpScaling();
  if (shmUsable_) {
    // Segments passed as file descriptors came with version 1.2.
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(connection_, shmVersion, nullptr);
    shmUsable_ = version != nullptr &&
                 (version->major_version > 1 ||
                  (version->major_version == 1 && version->minor_version >= 2));
    std::free(version);
  }
  xcb_flush(connection_);
  if (broken()) {
    error = "cannot open a window: the display closed the connection";
    return false;
  }
  return true;
}

// The server scales the screen where it has RENDER: the program then keeps and sends the screen at
// scale 1, a quarter of the pixels at twice the size.
void XWindow::setUpScaling() {
  const xcb_query_extension_reply_t* render = xcb_get_extension_data(connection_, &g_render);
  if (render == nullptr || !render->present) return;
  struct {
    RequestHeader header;
    uint32_t major, minor;
  } version{{}, 0, 11};
  xcb_discard_reply(connection_, SendRender(connection_, kQueryVersion, true, version));
  RequestHeader query;
  const unsigned sequence = SendRender(connection_, kQueryPictFormats, true, query);
  void* reply = xcb_wait_for_reply(connection_, sequence, nullptr);
  if (reply == nullptr) return;
  uint32_t length = 0;
  std::memcpy(&length, static_cast<const uint8_t*>(reply) + 4, 4);
  const uint32_t format = FormatOfVisual(static_cast<const uint8_t*>(reply),
                                         32 + static_cast<std::size_t>(length) * 4,
                                         screen_->root_visual);
  std::free(reply);
  if (format == 0) return;
  screenPixmap_ = xcb_generate_id(connection_);
  xcb_create_pixmap(connection_, depth_, screenPixmap_, window_, kScreenWidth, kScreenHeight);
  struct {
    RequestHeader header;
    uint32_t picture, drawable, format, valueMask;
  } create{{}, xcb_generate_id(connection_), screenPixmap_, format, 0};
  source_ = create.picture;
  SendRender(connection_, kCreatePicture, false, create);
  create.picture = target_ = xcb_generate_id(connection_);
  create.drawable = window_;
  SendRender(connection_, kCreatePicture, false, create);
  static constexpr char kNearest[] = "nearest";  // whole scales: each pixel a square of pixels
  struct {
    RequestHeader header;
    uint32_t picture;
    uint16_t nameLength, pad;
  } filter{{}, source_, sizeof kNearest - 1, 0};
  SendRender(connection_, kSetPictureFilter, false, filter, kNearest, sizeof kNearest - 1);
}

bool XWindow::isDeleteRequest(const xcb_client_message_event_t& message) const {
  return message.type == protocols_ && message.format == 32 &&
         message.data.data32[0] == deleteWindow_ && deleteWindow_ != XCB_ATOM_NONE;
}

void XWindow::freeImage() {
  if (shmSegment_ != 0) {
    xcb_shm_detach(connection_, shmSegment_);
    munmap(pixels_, pixelBytes_);
    shmSegment_ = 0;
  }
  pixels_ = nullptr;
  pixelBytes_ = 0;
  heap_ = {};
  imageScale_ = 0;
}

bool XWindow::attachSharedMemory(std::size_t bytes) {
  int fd = memfd_create("celbox-window", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* mapped = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
    mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (mapped == MAP_FAILED) {
    close(fd);
    return false;
  }
  const uint32_t segment = xcb_generate_id(connection_);
  // The server's side only reads; XCB closes the descriptor once it is sent.
  xcb_generic_error_t* failed =
      xcb_request_check(connection_, xcb_shm_attach_fd_checked(connection_, segment, fd, 1));
  if (failed != nullptr) {
    std::free(failed);
    munmap(mapped, bytes);
    return false;
  }
  shmSegment_ = segment;
  pixels_ = static_cast<uint32_t*>(mapped);
  pixelBytes_ = bytes;
  return true;
}

uint32_t* XWindow::image(int scale) {
  if (scale == imageScale_ && pixels_ != nullptr) return pixels_;
  freeImage();
  imageWidth_ = kScreenWidth * scale;
  imageHeight_ = kScreenHeight * scale;
  const std::size_t bytes = static_cast<std::size_t>(imageWidth_) * imageHeight_ * 4;
  if (!shmUsable_ || !attachSharedMemory(bytes)) {
    shmUsable_ = false;  // refused once: requests from now on
    heap_.assign(bytes / 4, 0);
    pixels_ = heap_.data();
    pixelBytes_ = bytes;
  }
  imageScale_ = scale;
  return pixels_;
}

void XWindow::draw(const uint32_t* screen, PixelRect rect, const Layout& layout) {
  const int scale = layout.scale;
  if (source_ == 0) {
    // Scaled here, sent as the window shows it.
    uint32_t* corner = image(scale) + static_cast<std::ptrdiff_t>(rect.y) * scale * imageWidth_ +
                       rect.x * scale;
    CopyScaled(screen, rect, corner, imageWidth_ * 4, scale);
    put(window_, rect.x * scale, rect.y * scale, rect.w * scale, rect.h * scale,
        layout.x + rect.x * scale, layout.y + rect.y * scale);
    return;
  }
  uint32_t* pixels = image(1);
  for (int row = rect.y; pixels != screen && row < rect.y + rect.h; ++row) {
    const std::size_t at = static_cast<std::size_t>(row) * kScreenWidth + rect.x;
    std::memcpy(pixels + at, screen + at, static_cast<std::size_t>(rect.w) * 4);
  }
  put(screenPixmap_, rect.x, rect.y, rect.w, rect.h, rect.x, rect.y);
  if (scale != sourceScale_) {
    // The transform takes the window's pixels to the screen's: 1/scale in 16.16 fixed point.
    const int32_t inverse = 65536 / scale;
    struct {
      RequestHeader header;
      uint32_t picture;
      int32_t matrix[9];
    } transform{{}, source_, {inverse, 0, 0, 0, inverse, 0, 0, 0, 65536}};
    SendRender(connection_, kSetPictureTransform, false, transform);
    sourceScale_ = scale;
  }
  struct {
    RequestHeader header;
    uint8_t op, pad[3];
    uint32_t source, mask, target;
    int16_t sourceX, sourceY, maskX, maskY, targetX, targetY;
    uint16_t width, height;
  } composite{{},
              kOpSource,
              {},
              source_,
              0,
              target_,
              static_cast<int16_t>(rect.x * scale),
              static_cast<int16_t>(rect.y * scale),
              0,
              0,
              static_cast<int16_t>(layout.x + rect.x * scale),
              static_cast<int16_t>(layout.y + rect.y * scale),
              static_cast<uint16_t>(rect.w * scale),
              static_cast<uint16_t>(rect.h * scale)};
  SendRender(connection_, kComposite, false, composite);
}

void XWindow::put(uint32_t drawable, int x, int y, int w, int h, int toX, int toY) {
  if (pixels_ == nullptr || w <= 0 || h <= 0) return;
  if (shmSegment_ != 0) {
    xcb_shm_put_image(connection_, drawable, gc_, static_cast<uint16_t>(imageWidth_),
                      static_cast<uint16_t>(imageHeight_), static_cast<uint16_t>(x),
                      static_cast<uint16_t>(y), static_cast<uint16_t>(w),
                      static_cast<uint16_t>(h), static_cast<int16_t>(toX),
                      static_cast<int16_t>(toY), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                      shmSegment_, 0);
    return;
  }
  // As many rows a request as the server takes (the request's own fields take 24 bytes).
  const std::size_t most = xcb_get_maximum_request_length(connection_) * 4 - 24;
  const int rows = std::max(1, static_cast<int>(most / (static_cast<std::size_t>(w) * 4)));
  for (int top = 0; top < h; top += rows) {
    const int count = std::min(rows, h - top);
    chunk_.resize(static_cast<std::size_t>(w) * count);
    for (int row = 0; row < count; ++row) {
      std::memcpy(&chunk_[static_cast<std::size_t>(row) * w],
                  pixels_ + static_cast<std::size_t>(y + top + row) * imageWidth_ + x,
                  static_cast<std::size_t>(w) * 4);
    }
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc_, static_cast<uint16_t>(w),
                  static_cast<uint16_t>(count), static_cast<int16_t>(toX),
                  static_cast<int16_t>(toY + top), 0, depth_,
                  static_cast<uint32_t>(chunk_.size() * 4),
                  reinterpret_cast<const uint8_t*>(chunk_.data()));
  }
}

void XWindow::hidePointer(bool hide) {
  const uint32_t cursor = hide ? blank_ : static_cast<uint32_t>(XCB_CURSOR_NONE);
  xcb_change_window_attributes(connection_, window_, XCB_CW_CURSOR, &cursor);
}

void XWindow::demandAttention(bool urgent) {
  // WM_HINTS: input focus wanted, and the urgency hint while the bell asks for the user.
  uint32_t hints[9] = {};
  hints[0] = 1u | (urgent ? 1u << 8 : 0u);  // InputHint, UrgencyHint
  hints[1] = 1;
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS,
                      XCB_ATOM_WM_HINTS, 32, 9, hints);
}

}  // namespace celbox
