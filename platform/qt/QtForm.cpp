// Showing and closing a form with Qt.

#include "platform/qt/Native.h"
#include "platform/qt/QtUi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

void TNativeFormDeleter::operator()(TNativeForm* Native) const {
  delete Native;
}

void TForm::Show() {
  if (Native() == nullptr) {
    SetNative(RealizeForm(*this));
    Native()->Window->Closed = [this] { FormClosed(*this); };
  }
  FormWindow& Window = *Native()->Window;
  if (Position == TPosition::poScreenCenter) {
    if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
      Window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, Window.size(),
                                             Screen->availableGeometry()));
    }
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
