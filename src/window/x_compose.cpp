#include "window/x_compose.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace celbox {

namespace {

// An empty file: libX11 reads an empty table from it at once.
constexpr char kEmptyTable[] = "/dev/null";

// The names by which libX11 composes by itself; "" lets it do so where the locale has a table.
bool ComposesItself(const std::string& method) {
  return method.empty() || method == "none" || method == "local";
}

// What a sequence that ended with this key press of key code 0 composed.
std::string Composed(XIC context, XKeyEvent& event) {
  std::string text(32, '\0');
  KeySym symbol = NoSymbol;
  Status status = XLookupNone;
  int length = Xutf8LookupString(context, &event, text.data(), static_cast<int>(text.size()),
                                 &symbol, &status);
  if (status == XBufferOverflow) {
    text.resize(static_cast<std::size_t>(length));
    length = Xutf8LookupString(context, &event, text.data(), static_cast<int>(text.size()),
                               &symbol, &status);
  }
  if ((status != XLookupChars && status != XLookupBoth) || length <= 0) return "";
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The longest text one of SDL's text events carries, cut between characters as SDL cuts it.
std::size_t TextPiece(std::string_view text) {
  constexpr std::size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
  if (text.size() <= kRoom) return text.size();
  std::size_t end = kRoom;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

std::string InputMethodName(const char* modifiers) {
  if (modifiers == nullptr) return "";
  std::string_view all = modifiers;
  std::size_t at = all.find("@im=");
  if (at == std::string_view::npos) return "";
  std::string_view name = all.substr(at + 4);
  return std::string(name.substr(0, name.find('@')));
}

std::string SdlLocaleModifiers(const char* xmodifiers) {
  if (xmodifiers != nullptr && (std::strstr(xmodifiers, "@im=ibus") != nullptr ||
                                std::strstr(xmodifiers, "@im=fcitx") != nullptr)) {
    return "@im=none";
  }
  return "";
}

XCompose::Deferral::Deferral(bool allowed) {
  const char* xmodifiers = std::getenv("XMODIFIERS");
  std::string modifiers = SdlLocaleModifiers(xmodifiers);
  if (!allowed ||
      !ComposesItself(InputMethodName(modifiers.empty() ? xmodifiers : modifiers.c_str()))) {
    return;
  }
  if (const char* own = std::getenv("XCOMPOSEFILE")) saved_ = own;
  deferred_ = setenv("XCOMPOSEFILE", kEmptyTable, 1) == 0;
}

XCompose::Deferral::~Deferral() {
  if (!deferred_) return;
  if (saved_) {
    setenv("XCOMPOSEFILE", saved_->c_str(), 1);
  } else {
    unsetenv("XCOMPOSEFILE");
  }
}

struct XCompose::Handles {
  ::Display* display = nullptr;
  ::Window window = 0;
  ::Window root = 0;
  XIM method = nullptr;
  XIC context = nullptr;
  ~Handles() {
    if (context != nullptr) XDestroyIC(context);
    if (method != nullptr) XCloseIM(method);
  }
};

std::unique_ptr<XCompose> XCompose::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  auto x = std::make_unique<Handles>();
  x->display = info.info.x11.display;
  x->window = info.info.x11.window;
  x->root = DefaultRootWindow(x->display);
  {
    // As SDL opens its own: in the user's locale, with the modifiers SDL chose.
    const char* current = std::setlocale(LC_ALL, nullptr);
    const std::string locale = current != nullptr ? current : "C";
    const char* currentModifiers = XSetLocaleModifiers(nullptr);
    const std::string modifiers = currentModifiers != nullptr ? currentModifiers : "";
    std::setlocale(LC_ALL, "");
    XSetLocaleModifiers(SdlLocaleModifiers(std::getenv("XMODIFIERS")).c_str());
    x->method = XOpenIM(x->display, nullptr, nullptr, nullptr);
    std::setlocale(LC_ALL, locale.c_str());
    XSetLocaleModifiers(modifiers.c_str());
  }
  if (x->method == nullptr) return nullptr;
  // Its filter is kept under the root window, which never has key presses of its own here, so
  // that only the program's calls reach it, and SDL's calls reach SDL's own.
  x->context = XCreateIC(x->method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                         XNClientWindow, x->window, XNFocusWindow, x->root, nullptr);
  if (x->context == nullptr) return nullptr;
  XSetICFocus(x->context);
  std::unique_ptr<XCompose> compose(new XCompose(std::move(x), window));
  SDL_AddEventWatch(&XCompose::Watch, compose.get());
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return compose;
}

XCompose::XCompose(std::unique_ptr<Handles> handles, SDL_Window* window)
    : x_(std::move(handles)), window_(window) {}

XCompose::~XCompose() {
  SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
  SDL_DelEventWatch(&XCompose::Watch, this);
}

// SDL hands each event to its watchers as it makes it. A window-system event is made while SDL
// reads the X event, after SDL's own filter and before SDL makes its key and text events of it:
// where SDL's own input method filters. Other threads push events too; they are only looked at.
int XCompose::Watch(void* self, SDL_Event* event) {
  if (event->type == SDL_SYSWMEVENT && event->syswm.msg != nullptr) {
    static_cast<XCompose*>(self)->filter(*event->syswm.msg);
  }
  return 0;
}

// SDL reports an X event first as a window-system event, then as its key and text events.
void XCompose::relay(const SDL_Event& event, const Deliver& deliver) {
  switch (event.type) {
    case SDL_SYSWMEVENT:
      flush(deliver);
      consumed_ = false;
      if (event.syswm.msg != nullptr) take(*event.syswm.msg);
      return;
    case SDL_KEYDOWN:
      deliver(event);
      flush(deliver);
      return;
    case SDL_TEXTINPUT:
      if (consumed_) return;
      break;
    default:
      break;
  }
  flush(deliver);
  deliver(event);
}

// A key press on the window goes through the program's own input method. One that ends a
// sequence has libX11 put a key press of key code 0 back first on the queue, which carries what
// the sequence composed: it is taken from there before SDL reads it (SDL's own input method,
// which composed nothing, cannot look it up).
void XCompose::filter(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return;
  XEvent event = message.msg.x11.event;
  if (event.type != KeyPress || event.xkey.window != x_->window) return;
  Pressed pressed{event.xkey.serial, event.xkey.keycode, false, {}};
  if (event.xkey.keycode != 0) {
    const int queued = XEventsQueued(x_->display, QueuedAlready);
    pressed.consumed = XFilterEvent(&event, x_->root) == True;
    XEvent back;
    if (pressed.consumed && XEventsQueued(x_->display, QueuedAlready) > queued) {
      XPeekEvent(x_->display, &back);
      if (back.type == KeyPress && back.xkey.keycode == 0 && back.xkey.window == x_->window) {
        XNextEvent(x_->display, &back);
        pressed.text = Composed(x_->context, back.xkey);
      }
    }
  }
  pressed_.push_back(std::move(pressed));
}

// What was found of a key press when SDL made it, as its event comes out of the queue.
void XCompose::take(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message.msg.x11.event;
  if (event.type != KeyPress || event.xkey.window != x_->window) return;
  while (!pressed_.empty()) {
    Pressed pressed = std::move(pressed_.front());
    pressed_.pop_front();
    if (pressed.serial != event.xkey.serial || pressed.keycode != event.xkey.keycode) continue;
    consumed_ = pressed.consumed;
    held_ = std::move(pressed.text);
    return;
  }
}

// As SDL sends text: only while text input is on, and no control character.
void XCompose::flush(const Deliver& deliver) {
  if (held_.empty()) return;
  std::string text;
  text.swap(held_);
  if (static_cast<unsigned char>(text[0]) < ' ' || text[0] == '\x7f' || !SDL_IsTextInputActive()) {
    return;
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t piece = TextPiece(rest);
    if (piece == 0) break;
    SDL_Event typed{};
    typed.text.type = SDL_TEXTINPUT;
    typed.text.timestamp = SDL_GetTicks();
    typed.text.windowID = SDL_GetWindowID(window_);
    std::memcpy(typed.text.text, rest.data(), piece);
    rest.remove_prefix(piece);
    deliver(typed);
  }
}

void XCompose::forget() {
  held_.clear();
  consumed_ = false;
  pressed_.clear();
}

}  // namespace celbox
