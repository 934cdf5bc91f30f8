// The floor of a window's first frame: a program that opens a window the size of the program's,
// fills it with one colour and waits to be ended. Xlib only, as little as an X client can be.
#include <X11/Xlib.h>
#include <unistd.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return 1;
  int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1280, 800, 0,
                                      BlackPixel(display, screen), BlackPixel(display, screen));
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  GC gc = XCreateGC(display, window, 0, NULL);
  XSetForeground(display, gc, WhitePixel(display, screen));
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == Expose) {
      XFillRectangle(display, window, gc, 0, 0, 1280, 800);
      XFlush(display);
    }
  }
}
