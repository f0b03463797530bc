// frame_close WINDOW: asks an X window to close exactly as a window manager does when the user
// clicks the frame's close button, with a WM_DELETE_WINDOW message of the WM_PROTOCOLS kind.
// The end-to-end test needs it because its virtual display runs no window manager. Exits 0
// once the message is sent.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: frame_close WINDOW-ID\n");
    return 2;
  }
  const std::unique_ptr<Display, int (*)(Display*)> Connection(XOpenDisplay(nullptr),
                                                               XCloseDisplay);
  if (!Connection) {
    std::fprintf(stderr, "frame_close: cannot open the display\n");
    return 1;
  }
  const Window Target = std::strtoul(argv[1], nullptr, 0);
  XEvent Message{};
  Message.xclient.type = ClientMessage;
  Message.xclient.window = Target;
  Message.xclient.message_type = XInternAtom(Connection.get(), "WM_PROTOCOLS", False);
  Message.xclient.format = 32;
  Message.xclient.data.l[0] =
      static_cast<long>(XInternAtom(Connection.get(), "WM_DELETE_WINDOW", False));
  Message.xclient.data.l[1] = CurrentTime;
  if (XSendEvent(Connection.get(), Target, False, NoEventMask, &Message) == 0) {
    std::fprintf(stderr, "frame_close: the message could not be sent\n");
    return 1;
  }
  XSync(Connection.get(), False);
  return 0;
}
