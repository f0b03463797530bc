#pragma once

// The Qt halves of the application and of a form, shared by the files of the Qt backend.

#include "platform/Ui.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_map>

// The form's top-level window. Closing it, by TForm::Close or from the frame, tells Closed.
class FormWindow : public QWidget {
public:
  std::function<void()> Closed;

protected:
  void closeEvent(QCloseEvent* Event) override;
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
