#pragma once

// The Qt halves of the application and of a form, shared by the files of the Qt backend.

#include "platform/Ui.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_map>

class QAbstractNativeEventFilter;

// The form's top-level window. Closing it, by TForm::Close or from the frame, tells Closed.
class FormWindow : public QWidget {
public:
  FormWindow();
  ~FormWindow() override;

  std::function<void()> Closed;
  std::function<void()> Escaped;

  // Centres the window, its frame included, on the desktop. On X11 the window manager tells the
  // frame only once it has framed the shown window: the window is then centred again, once.
  void CentreOnDesktop();

protected:
  void closeEvent(QCloseEvent* Event) override;
  // Escape that no control took, once per press.
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void PlaceCentred();
  void FrameMayHaveChanged();

  std::unique_ptr<QAbstractNativeEventFilter> FrameWatch;
};

struct TNativeForm {
  std::unique_ptr<FormWindow> Window;
  // The widgets of the form's controls; the window owns them.
  std::unordered_map<const TControl*, QWidget*> Widgets;
  QWidget* FirstTabStop = nullptr;
  double Scale = 1.0;
};

// Builds the window and its controls from Form's properties, hidden.
std::unique_ptr<TNativeForm, TNativeFormDeleter> RealizeForm(TForm& Form);

struct TNativeApplication {
  // Empty when someone else (a test's main) made the QApplication before Initialize.
  std::unique_ptr<QApplication> OwnApplication;
  // The loop of TApplication::Run while it runs; closing the main form ends it.
  QEventLoop* RunLoop = nullptr;
};

// Tells the application that Form has closed.
void FormClosed(const TForm& Form);

// A modal box with Text under Caption and Buttons, over the main window while it shows; returns
// the button that dismissed it, with the keyboard back where it was.
QMessageBox::StandardButton ShowBox(QMessageBox::Icon Icon, const std::string& Text,
                                    const QString& Caption,
                                    QMessageBox::StandardButtons Buttons = QMessageBox::Ok);
