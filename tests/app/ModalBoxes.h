#pragma once

// Watches for the modal message boxes a test provokes, records what each showed and dismisses
// it with its OK button, so that a test can click "Yes" and then look at what appeared.

#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <vector>

struct ShownBox {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon;
  QMessageBox::StandardButtons Buttons;
  bool Modal;
};

class ModalBoxes {
public:
  ModalBoxes();
  const std::vector<ShownBox>& Shown() const { return Shown_; }

private:
  void Look();

  QTimer Poll;
  std::vector<ShownBox> Shown_;
};
