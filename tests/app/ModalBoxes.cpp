#include "ModalBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

namespace {

// The text the box displays: in its label, or in a text area that shows all of it where the
// label would not fit the screen.
QString Displayed(const QMessageBox& Box) {
  for (const QTextEdit* Area : Box.findChildren<QTextEdit*>()) {
    if (Area->isVisible())
      return Area->toPlainText();
  }
  for (const QLabel* Label : Box.findChildren<QLabel*>()) {
    if (Label->isVisible() && !Label->text().isEmpty())
      return Label->text();
  }
  return {};
}

} // namespace

ModalBoxes::ModalBoxes(Dismiss How) : How(How) {
  // Runs inside the box's own event loop, which keeps processing timers.
  Poll.setInterval(5);
  QObject::connect(&Poll, &QTimer::timeout, [this] { Look(); });
  Poll.start();
}

void ModalBoxes::Look() {
  auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (Box == nullptr || !Box->isVisible()) {
    return;
  }
  QAbstractButton* Ok = Box->button(QMessageBox::Ok);
  const QRect OkRect = Ok != nullptr ? QRect(Ok->mapToGlobal(QPoint(0, 0)), Ok->size()) : QRect();

  Shown_.push_back({Box->windowTitle(), Box->text(), Displayed(*Box), Box->icon(),
                    Box->standardButtons(), Box->isModal(), Box->frameGeometry(), OkRect,
                    Box->screen()->availableGeometry()});
  if (How == Dismiss::Escape) {
    QTest::keyClick(Box, Qt::Key_Escape);
  } else if (Ok != nullptr) {
    Ok->click();
  } else if (QAbstractButton* Chosen = Box->button(Answer)) {
    Chosen->click();
  } else {
    QTest::keyClick(Box, Qt::Key_Escape);
  }
}
