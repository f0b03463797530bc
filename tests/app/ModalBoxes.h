#pragma once

// Watches for the modal message boxes a test provokes, records what each showed and dismisses
// it with its OK button, so that a test can click "Yes" and then look at what appeared. A box
// without one (a question) gets the answer the test chose: a button, or Escape (NoButton).

#include <QMessageBox>
#include <QRect>
#include <QString>
#include <QTimer>

#include <vector>

struct ShownBox {
  QString Title;
  QString Text;
  // What the box displays of it, where a player can read or scroll to it.
  QString Displayed;
  QMessageBox::Icon Icon;
  QMessageBox::StandardButtons Buttons;
  bool Modal;
  // Where it stood, frame included, where its OK button was, and the part of its screen that
  // windows may use, all in the screen's coordinates.
  QRect Frame;
  QRect Ok;
  QRect Screen;
};

class ModalBoxes {
public:
  // How each box is dismissed: its OK button clicked, or Escape pressed on it.
  enum class Dismiss { Ok, Escape };
  explicit ModalBoxes(Dismiss How = Dismiss::Ok);
  const std::vector<ShownBox>& Shown() const { return Shown_; }
  void AnswerWith(QMessageBox::StandardButton Button) { Answer = Button; }

private:
  void Look();

  Dismiss How;
  QTimer Poll;
  QMessageBox::StandardButton Answer = QMessageBox::NoButton;
  std::vector<ShownBox> Shown_;
};
