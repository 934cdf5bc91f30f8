// Attribute bytes and the colour numbers SetColor and SetColors take (foreground 0..15, 16..31
// blinking; background 0..7).
#pragma once

namespace celbox {

// The colours that write a cell with this attribute again.
inline int ForegroundOf(int attribute) {
  return (attribute & 15) + ((attribute & 128) != 0 ? 16 : 0);
}
inline int BackgroundOf(int attribute) {
  return (attribute >> 4) & 7;
}

// The program's own reading of an attribute as one colour number: above 112 (the grey background
// of the help page's colour bar) 112 comes off; background 0 is its own colour number already.
// What that leaves above 31 (a cell on another background: a corner marker, 0 on 7, is 112) is
// no colour number; its foreground and blink are taken instead, so that a colour read back from
// the screen at any moment is one SetColor takes.
inline int AttributeToColor(int attribute) {
  int color = attribute > 112 ? attribute - 112 : attribute;
  return color <= 31 ? color : ForegroundOf(attribute);
}

}  // namespace celbox
