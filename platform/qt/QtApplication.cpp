// The application object with Qt: the desktop connection, the event loop and the modal boxes.

#include "platform/qt/Native.h"

#include <QDir>
#include <QIcon>

namespace {

// Qt keeps references to the arguments for the application's whole life.
int ArgumentCount = 1;
char ProgramName[] = "quilmarch";
char* Arguments[] = {ProgramName, nullptr};

// The program's icon, linked into the executable as Qt resources under :/program/icon/ by the
// program's build (one PNG per size); none when the build links none.
QIcon ProgramIcon() {
  QIcon Icon;
  const QDir Folder(QStringLiteral(":/program/icon"));
  for (const QString& Name : Folder.entryList(QDir::Files)) {
    Icon.addFile(Folder.filePath(Name));
  }
  return Icon;
}

QString Title() {
  return QCoreApplication::applicationName();
}

// The program ends when Run returns, or when the entry point has shown an exception that
// escaped its steps. The forms' widgets and the QApplication must go then, while Qt's own
// globals still exist: once static objects such as the application object are destroyed, those
// globals are gone and deleting a widget or the QApplication crashes. Where someone else owns
// the QApplication (a test), the forms stay for the owner.
void EndIfOwnDesktop() {
  if (Application->Native() != nullptr && Application->Native()->OwnApplication != nullptr) {
    Application->DestroyForms();
    Application->SetNative(nullptr);
  }
}

} // namespace

void TNativeApplicationDeleter::operator()(TNativeApplication* Native) const {
  delete Native;
}

void TApplication::Initialize() {
  if (Native() != nullptr) {
    return;
  }
  std::unique_ptr<TNativeApplication, TNativeApplicationDeleter> Created(new TNativeApplication);
  if (QApplication::instance() == nullptr) {
    Created->OwnApplication = std::make_unique<QApplication>(ArgumentCount, Arguments);
  }
  // Only the main form's closing ends the program, not the last window's.
  QApplication::setQuitOnLastWindowClosed(false);
  const QIcon Icon = ProgramIcon();
  if (!Icon.isNull()) {
    QApplication::setWindowIcon(Icon);
  }
  SetNative(std::move(Created));
}

void TApplication::Run() {
  TForm* Main = MainForm();
  if (Main == nullptr || Native() == nullptr) {
    return;
  }
  Main->Show();
  if (Main->Visible()) {
    QEventLoop Loop;
    Native()->RunLoop = &Loop;
    Loop.exec();
    Native()->RunLoop = nullptr;
  }
  EndIfOwnDesktop();
}

void FormClosed(const TForm& Form) {
  TNativeApplication* Native = Application->Native();
  if (&Form == Application->MainForm() && Native != nullptr && Native->RunLoop != nullptr) {
    Native->RunLoop->quit();
  }
}

void TApplication::ShowException(const std::exception& E) {
  ShowBox(QMessageBox::Critical, E.what(), Title());
  // Outside the event loop, only the entry point shows an exception, right before it returns.
  if (Native() == nullptr || Native()->RunLoop == nullptr) {
    EndIfOwnDesktop();
  }
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
  const auto Icon = (Flags & mbIconError) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon;
  ShowBox(Icon, Text, QString::fromUtf8(Caption));
  return idOk;
}

void ShowMessage(const std::string& Msg) {
  ShowBox(QMessageBox::NoIcon, Msg, Title());
}
