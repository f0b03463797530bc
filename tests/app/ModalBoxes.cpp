#include "ModalBoxes.h"

#include <QAbstractButton>
#include <QApplication>

ModalBoxes::ModalBoxes() {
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
  Shown_.push_back(
      {Box->windowTitle(), Box->text(), Box->icon(), Box->standardButtons(), Box->isModal()});
  if (QAbstractButton* Ok = Box->button(QMessageBox::Ok)) {
    Ok->click();
  } else {
    Box->reject();
  }
}
