// The application object with Qt: the desktop connection, the event loop and the modal boxes.

#include "platform/qt/Native.h"

#include <QDir>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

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

bool Set(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value != nullptr && *Value != '\0';
}

// Qt's debug notes and warnings (a runtime folder it would like, a font it stands in for) are
// nothing the player can act on; what is critical or fatal still reaches the terminal.
void QuietMessages(QtMsgType Type, const QMessageLogContext& /*Context*/, const QString& Text) {
  if (Type == QtCriticalMsg || Type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
  }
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
    qInstallMessageHandler(QuietMessages);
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
    EndIfOwnDesktop(); // nothing to show: the program ends now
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
  const auto Icon = (Flags & mbIconError) != 0      ? QMessageBox::Critical
                    : (Flags & mbIconQuestion) != 0 ? QMessageBox::Question
                                                    : QMessageBox::NoIcon;
  if ((Flags & mbYesNo) == 0) {
    ShowBox(Icon, Text, QString::fromUtf8(Caption));
    return idOk;
  }
  const auto Answer =
      ShowBox(Icon, Text, QString::fromUtf8(Caption), QMessageBox::Yes | QMessageBox::No);
  return Answer == QMessageBox::Yes ? idYes : idNo;
}

std::string WhyNoDesktop() {
  // A platform named outright (the tests' offscreen one) needs no display.
  if (Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) {
    return "";
  }
  return "Quilmarch needs a desktop to show its window: neither DISPLAY nor WAYLAND_DISPLAY is "
         "set (quilmarch --yes runs without one).";
}

void ShowMessage(const std::string& Msg) {
  ShowBox(QMessageBox::NoIcon, Msg, Title());
}
