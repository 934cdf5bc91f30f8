#include "program/program.h"

#include <utility>

namespace celbox {

Program::Program(Ports ports)
    : display(ports.display),
      files(ports.files),
      shell(ports.shell),
      console(ports.display),
      mouse(console),
      view(console, drawing, kDrawingPage),
      history(view),
      environment(std::move(ports.environment)) {
  console.attachMouse(&mouse);
  history.trackProperties(&drawing.properties);
  // Until the mouse check has passed no key is taken, so that any key ends the wait of the
  // no-mouse message; once the program ends, none is taken either.
  console.setKeyTaker([this](const KeyEvent& key, uint8_t shiftState) {
    if (!mouseChecked || keyHookRemoved) return false;
    return TakePageKey(*this, key) || hotKeys.take(key, shiftState, console.keysTyped());
  });
  // Keys typed while the drawing loop ran were read by nobody: they must not answer the
  // question of a handler started now. Keys typed after its hot key are for it.
  hotKeys.onStartFromTop([this](uint64_t keysBefore) { console.dropKeysTypedBefore(keysBefore); });
  console.setServiceHook([this] { return RunDueHotKeyHandler(*this); });
}

bool RunDueHotKeyHandler(Program& p) {
  if (!p.mouseChecked) return false;
  p.hotKeys.ServiceHotKeys();
  return p.hotKeys.serviceDue();
}

PageKey PageKeyOf(const KeyEvent& key) {
  const bool ctrl = (key.modifiers & shift::kCtrl) != 0, alt = (key.modifiers & shift::kAlt) != 0;
  // A number-pad key that typed a digit is the digit.
  if (alt || key.character != 0) return PageKey::None;
  if (!ctrl && key.scan == scan::kPgUp) return PageKey::PageUp;
  if (!ctrl && key.scan == scan::kPgDn) return PageKey::PageDown;
  // With Ctrl, a page left and right: for a keyboard without a sideways wheel.
  if (ctrl && key.scan == scan::kPgUp) return PageKey::PageLeft;
  if (ctrl && key.scan == scan::kPgDn) return PageKey::PageRight;
  if (ctrl && key.scan == scan::kHome) return PageKey::Top;
  if (ctrl && key.scan == scan::kEnd) return PageKey::End;
  return PageKey::None;
}

bool TakePageKey(Program& p, const KeyEvent& key) {
  if (p.pageKeysLevel != p.hotKeys.runningHandlers()) return false;
  const PageKey page = PageKeyOf(key);
  if (page == PageKey::None) return false;
  if (p.pageKeys.size() < Program::kMostPageKeys) p.pageKeys.push_back(page);
  return true;
}

void SetDrawingProperties(Program& p, DrawingProperties properties) {
  p.console.setIceColours(properties.ice);
  // A VGA loads a file's palette and font for the whole screen.
  std::shared_ptr<const ScreenFont> font;
  if (properties.font) {
    font = std::make_shared<const ScreenFont>(
        ScreenFont{properties.font->height, properties.font->glyphs, properties.font->bitmap});
  }
  p.console.setLooks(properties.palette, std::move(font));
  p.drawing.properties = std::move(properties);
}

void StartNewDrawingProperties(Program& p) {
  SetDrawingProperties(p, DrawingProperties{p.newDrawingsIce, std::nullopt});
}

}  // namespace celbox
