// Dead keys and the Compose key on X, with the compose table read after the window's first
// frame. libX11 parses the table of the locale (half a megabyte, a character at a time) when an
// input method is opened; SDL opens one while it starts. SDL's is given an empty table instead,
// and once the window shows, an input method of the program's own, in the same locale with the
// same modifiers, does the composing: its filter sees each key press as SDL reads it, and its
// result takes the place of the text SDL made of the keys it consumed, where SDL's own would have
// put it.
#pragma once

#include <SDL.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace celbox {

// The input method that X locale modifiers ("@im=NAME@...") name; empty when they name none.
std::string InputMethodName(const char* modifiers);

// The modifiers SDL opens its input method with, from the XMODIFIERS it is given: with an input
// method that SDL reaches by D-Bus, the X one only composes.
std::string SdlLocaleModifiers(const char* xmodifiers);

class XCompose {
 public:
  using Deliver = std::function<void(const SDL_Event&)>;

  // Held while SDL starts: gives SDL's input method an empty compose table when `allowed` and
  // the method would be libX11's own, which reads the table (not a server, which composes by
  // itself). deferred() then says the table is to be opened with Open.
  class Deferral {
   public:
    explicit Deferral(bool allowed);
    ~Deferral();
    Deferral(const Deferral&) = delete;
    Deferral& operator=(const Deferral&) = delete;
    bool deferred() const { return deferred_; }

   private:
    bool deferred_ = false;
    std::optional<std::string> saved_;  // the user's own XCOMPOSEFILE
  };

  // The input method of the user's locale on the window's X display; null where there is none.
  static std::unique_ptr<XCompose> Open(SDL_Window* window);
  ~XCompose();
  XCompose(const XCompose&) = delete;
  XCompose& operator=(const XCompose&) = delete;

  // Passes one of SDL's events on, as SDL would have given them with the table in its own input
  // method: the text of keys consumed by a sequence goes, the text it composed comes after the
  // key that ended it.
  void relay(const SDL_Event& event, const Deliver& deliver);
  // Ends a batch of events: composed text still held goes out.
  void flush(const Deliver& deliver);
  // Forgets the keys in progress (the events they came with were thrown away).
  void forget();

 private:
  struct Handles;
  // A key press on the window as the input method took it.
  struct Pressed {
    unsigned long serial;
    unsigned int keycode;
    bool consumed;     // part of a sequence
    std::string text;  // what the sequence it ended composed
  };
  explicit XCompose(std::unique_ptr<Handles> handles, SDL_Window* window);
  static int Watch(void* self, SDL_Event* event);
  void filter(const SDL_SysWMmsg& message);
  void take(const SDL_SysWMmsg& message);

  std::unique_ptr<Handles> x_;
  SDL_Window* window_;
  std::deque<Pressed> pressed_;  // taken as SDL read them, not yet out of its queue
  std::string held_;             // composed text waiting for its key's event
  bool consumed_ = false;        // the key press SDL reports now was part of a sequence
};

}  // namespace celbox
