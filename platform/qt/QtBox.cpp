// The modal boxes with Qt: a message box that stays on the screen whatever it has to say, and
// the keyboard back in the window, on the control that had it, the moment the box goes.

#include "platform/qt/Native.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The frame the window manager puts around Box: its own once it has one, else its owner's,
// which the same manager drew; none where nothing frames windows.
QMargins FrameOf(const QWidget& Box) {
  const QWidget* const Windows[] = {&Box, Box.parentWidget()};
  for (const QWidget* Window : Windows) {
    const QWindow* Handle = Window != nullptr ? Window->window()->windowHandle() : nullptr;
    if (Handle != nullptr && !Handle->frameMargins().isNull()) {
      return Handle->frameMargins();
    }
  }
  return {};
}

// A message box that stands on the screen with its OK button, however long its text. Qt lays a
// box out for its text without looking at the screen's height, and keeps a word wider than the
// screen whole; where the box it made would not fit, the text goes into a read-only area as
// wide as the screen allows, which wraps long words and scrolls what the screen cannot hold.
class FittingBox : public QMessageBox {
public:
  using QMessageBox::QMessageBox;

protected:
  void showEvent(QShowEvent* Event) override {
    QMessageBox::showEvent(Event); // lays the box out for its text
    FitTheScreen();
  }
  // QMessageBox lays itself out anew at every layout request, for the label alone.
  bool event(QEvent* Event) override {
    const bool Handled = QMessageBox::event(Event);
    if (Event->type() == QEvent::LayoutRequest && isVisible()) {
      FitTheScreen();
    }
    return Handled;
  }

private:
  void FitTheScreen();
  // Puts the text into Area in place of the label.
  bool TakeTheLabelsPlace();

  QTextEdit* Area = nullptr;
};

bool FittingBox::TakeTheLabelsPlace() {
  auto* Label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* Grid = qobject_cast<QGridLayout*>(layout());
  if (Label == nullptr || Grid == nullptr) {
    return false; // laid out in a way this does not know: as Qt made it
  }
  int Row = 0, Column = 0, Rows = 0, Columns = 0;
  Grid->getItemPosition(Grid->indexOf(Label), &Row, &Column, &Rows, &Columns);
  Area = new QTextEdit(this);
  Area->setReadOnly(true);
  Area->setPlainText(text());
  Area->setFrameShape(QFrame::NoFrame);
  Area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Enter and Space stay with OK; a click lets the reader select and scroll by keyboard.
  Area->setFocusPolicy(Qt::ClickFocus);
  QPalette Colours = Area->palette();
  Colours.setColor(QPalette::Base, palette().color(QPalette::Window));
  Area->setPalette(Colours);
  Label->hide();
  Grid->addWidget(Area, Row, Column, Rows, Columns);
  Area->show(); // a child made after the box was shown is not shown with it
  return true;
}

void FittingBox::FitTheScreen() {
  const QScreen* Screen = screen();
  if (Screen == nullptr) {
    return;
  }
  const QRect Available = Screen->availableGeometry();
  const QMargins Frame = FrameOf(*this);
  const QSize Room = Available.size().shrunkBy(Frame);
  if (Area == nullptr &&
      ((width() <= Room.width() && height() <= Room.height()) || !TakeTheLabelsPlace())) {
    return;
  }
  // As wide as the screen allows, then only as high as the text needs.
  setFixedSize(Room);
  layout()->setGeometry(rect());
  Area->document()->setTextWidth(Area->viewport()->width());
  const int Needed = static_cast<int>(Area->document()->size().height()) + 2 * Area->frameWidth();
  setFixedSize(Room.width(), Room.height() - std::max(0, Area->height() - Needed));

  // Centred over the window it belongs to, as Qt places a dialog, but within the screen.
  const QWidget* Owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  QRect Outer = rect().marginsAdded(Frame);
  Outer.moveCenter(Owner != nullptr ? Owner->frameGeometry().center() : Available.center());
  Outer.moveLeft(std::clamp(Outer.left(), Available.left(), Available.right() + 1 - Outer.width()));
  Outer.moveTop(std::clamp(Outer.top(), Available.top(), Available.bottom() + 1 - Outer.height()));
  setGeometry(Outer.marginsRemoved(Frame));
}

// Hands the X keyboard focus to Window at once, as the box it owns is dismissed. Otherwise the
// focus goes back only once the window manager has seen the box go and the window's focus
// come, and a key pressed meanwhile (Alt+F4, which the manager itself acts on, or Tab) reaches
// no window. A client may move the focus between its own windows while it has it. Nothing
// happens on other platforms than X11.
void HandKeyboardTo(QWidget& Window) {
  // The offscreen platform answers for X11 too, but without a connection.
  const auto* X11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* Connection = X11 != nullptr ? X11->connection() : nullptr;
  if (QGuiApplication::platformName() != QLatin1String("xcb") || Connection == nullptr ||
      !Window.isVisible()) {
    return;
  }
  // Checked, so that a window not yet mapped by its manager is only an answer, not a warning.
  const xcb_void_cookie_t Cookie =
      xcb_set_input_focus_checked(Connection, XCB_INPUT_FOCUS_PARENT,
                                  static_cast<xcb_window_t>(Window.winId()), XCB_CURRENT_TIME);
  std::free(xcb_request_check(Connection, Cookie));
}

QWidget* MainWindow() {
  const TForm* Main = Application->MainForm();
  return Main != nullptr && Main->Visible() ? Main->Native()->Window.get() : nullptr;
}

} // namespace

QMessageBox::StandardButton ShowBox(QMessageBox::Icon Icon, const std::string& Text,
                                    const QString& Caption, QMessageBox::StandardButtons Buttons) {
  if (QApplication::instance() == nullptr) {
    // No desktop to show it on (Initialize itself failed): the text still reaches the user.
    std::fprintf(stderr, "%s\n", Text.c_str());
    return QMessageBox::NoButton;
  }
  // The window waits as it did before the box: with the keyboard where it was. The window keeps
  // that control even while it is not active, as between two boxes in a row.
  QWidget* Owner = MainWindow();
  const QPointer<QWidget> Focused = Owner != nullptr && Owner->focusWidget() != nullptr
                                        ? Owner->focusWidget()
                                        : QApplication::focusWidget();
  FittingBox Box(Icon, Caption, QString::fromUtf8(Text), Buttons, Owner);
  Box.setTextFormat(Qt::PlainText);
  if (Owner != nullptr) {
    // Before the box hides, which the click or key that dismisses it does right after.
    QObject::connect(&Box, &QMessageBox::buttonClicked, Owner, [Owner] { HandKeyboardTo(*Owner); });
  }
  const auto Answer = static_cast<QMessageBox::StandardButton>(Box.exec());
  if (Focused != nullptr) {
    Focused->activateWindow();
    Focused->setFocus(Qt::OtherFocusReason);
  }
  return Answer;
}
