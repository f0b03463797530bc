// The toolkit-independent half of the window toolkit: ownership, click dispatch and the
// application's bookkeeping. The native half is the linked backend's.

#include "platform/Ui.h"

TComponent::~TComponent() {
  DestroyComponents();
}

void TComponent::DestroyComponents() {
  while (!Components_.empty()) {
    Components_.pop_back();
  }
}

void TControl::Click() {
  if (!OnClick) {
    return;
  }
  // The native event loop must not see an exception: Qt's cannot unwind through it and the
  // Windows one would end the program. The class library's loop shows it and goes on.
  try {
    OnClick(this);
  } catch (const std::exception& E) {
    Application->ShowException(E);
  }
}

void TForm::Escape() {
  if (!OnEscape) {
    return;
  }
  try {
    OnEscape(this);
  } catch (const std::exception& E) {
    Application->ShowException(E);
  }
}

TForm::TForm(TComponent* AOwner) : TControl(AOwner) {
  TabStop = false;
}

namespace {

constexpr int DesignBorder = 4;
constexpr int DesignTitleBar = 19;

} // namespace

int TForm::ClientWidth() const {
  return Width - 2 * DesignBorder;
}

int TForm::ClientHeight() const {
  return Height - 2 * DesignBorder - DesignTitleBar;
}

// The native form goes first: its widgets refer to the controls, which go with the base.
TForm::~TForm() {
  Native_.reset();
}

void TForm::SetNative(std::unique_ptr<TNativeForm, TNativeFormDeleter> Native) {
  Native_ = std::move(Native);
}

TApplication::TApplication() : TComponent(nullptr) {}

// The forms go before the native application, which their native widgets need.
TApplication::~TApplication() {
  DestroyForms();
  Native_.reset();
}

void TApplication::DestroyForms() {
  DestroyComponents();
  MainForm_ = nullptr;
}

void TApplication::SetNative(
    std::unique_ptr<TNativeApplication, TNativeApplicationDeleter> Native) {
  Native_ = std::move(Native);
}

namespace {
TApplication TheApplication;
} // namespace

TApplication* Application = &TheApplication;
