// Showing and closing a form with Qt.

#include "platform/qt/Native.h"
#include "platform/qt/QtUi.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

// Tells a window when its window manager may have framed it anew. On X11 the frame's size comes
// as the window's _NET_FRAME_EXTENTS property, and a move by the manager as a ConfigureNotify;
// Qt takes both in, after this filter has seen them, but sends the widget no event for them.
class FrameWatch : public QAbstractNativeEventFilter {
public:
  explicit FrameWatch(FormWindow& Window, std::function<void()> Changed)
      : Window(Window), Changed(std::move(Changed)) {}

  bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr* /*Result*/) override {
    if (Type != "xcb_generic_event_t") {
      return false;
    }
    const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
    xcb_window_t Subject = XCB_NONE;
    switch (Event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY:
      Subject = reinterpret_cast<const xcb_property_notify_event_t*>(Event)->window;
      break;
    case XCB_CONFIGURE_NOTIFY:
      Subject = reinterpret_cast<const xcb_configure_notify_event_t*>(Event)->window;
      break;
    default:
      return false;
    }
    if (Subject != XCB_NONE && Subject == Window.internalWinId()) {
      // Queued, so that it runs once Qt has handled the event.
      QMetaObject::invokeMethod(&Window, Changed, Qt::QueuedConnection);
    }
    return false;
  }

private:
  FormWindow& Window;
  std::function<void()> Changed;
};

} // namespace

FormWindow::FormWindow() = default;

FormWindow::~FormWindow() {
  if (FrameWatch != nullptr && QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(FrameWatch.get());
  }
}

void FormWindow::CentreOnDesktop() {
  PlaceCentred();
  const QWindow* Handle = windowHandle();
  if (FrameWatch == nullptr && (Handle == nullptr || Handle->frameMargins().isNull())) {
    FrameWatch = std::make_unique<::FrameWatch>(*this, [this] { FrameMayHaveChanged(); });
    QCoreApplication::instance()->installNativeEventFilter(FrameWatch.get());
  }
}

void FormWindow::PlaceCentred() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  if (Screen == nullptr) {
    return;
  }
  const QWindow* Handle = windowHandle();
  const QMargins Frame = Handle != nullptr ? Handle->frameMargins() : QMargins();
  const QRect Outer = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size().grownBy(Frame),
                                          Screen->availableGeometry());
  setGeometry(Outer.marginsRemoved(Frame));
}

// Once the frame is known the window is centred with it, and from then on it is the user's to
// move: the watch ends.
void FormWindow::FrameMayHaveChanged() {
  const QWindow* Handle = windowHandle();
  if (FrameWatch == nullptr || Handle == nullptr || Handle->frameMargins().isNull()) {
    return;
  }
  QCoreApplication::instance()->removeNativeEventFilter(FrameWatch.get());
  FrameWatch.reset();
  PlaceCentred();
}

void TNativeFormDeleter::operator()(TNativeForm* Native) const {
  delete Native;
}

void TForm::Show() {
  if (Native() == nullptr) {
    SetNative(RealizeForm(*this));
    Native()->Window->Closed = [this] { FormClosed(*this); };
    Native()->Window->Escaped = [this] { Escape(); };
  }
  FormWindow& Window = *Native()->Window;
  if (Position == TPosition::poScreenCenter) {
    Window.CentreOnDesktop();
  } else {
    Window.move(static_cast<int>(Left * Native()->Scale), static_cast<int>(Top * Native()->Scale));
  }
  Window.show();
  if (QWidget* First = Native()->FirstTabStop) {
    First->setFocus(Qt::OtherFocusReason);
  }
  Window.activateWindow();
}

void TForm::Close() {
  if (Visible()) {
    Native()->Window->close();
  }
}

bool TForm::Visible() const {
  return Native() != nullptr && Native()->Window->isVisible();
}

QWidget* QtWidget(const TControl& Control) {
  if (const auto* Form = dynamic_cast<const TForm*>(&Control)) {
    return Form->Native() != nullptr ? Form->Native()->Window.get() : nullptr;
  }
  const auto* Form = dynamic_cast<const TForm*>(Control.Owner());
  if (Form == nullptr || Form->Native() == nullptr) {
    return nullptr;
  }
  const auto& Widgets = Form->Native()->Widgets;
  const auto Found = Widgets.find(&Control);
  return Found != Widgets.end() ? Found->second : nullptr;
}

double QtScale(const TForm& Form) {
  return Form.Native() != nullptr ? Form.Native()->Scale : 1.0;
}
