// The program's desktop connection keeps Qt's debug notes and warnings off the terminal and lets
// critical messages through, in a process that owns its QApplication as the program does, and
// ends cleanly without ever showing a window. Started without a runtime folder, as root often
// runs, where Qt would warn about it. Exits 1, saying what reached stderr, when that was wrong.

#include "platform/Ui.h"

#include <QtGlobal>

#include <cstdio>
#include <string>
#include <unistd.h>

int main() {
  // What Qt writes to stderr goes to a file of this test's while it runs.
  std::FILE* Caught = std::tmpfile();
  const int Terminal = dup(STDERR_FILENO);
  if (Caught == nullptr || Terminal < 0 || dup2(fileno(Caught), STDERR_FILENO) < 0) {
    std::perror("QuietMessagesTest: stderr cannot be caught");
    return 1;
  }
  Application->Initialize();
  qDebug("a debug note");
  qInfo("an informational note");
  qWarning("a warning");
  qCritical("a critical message");
  // No main form: the program ends at once, its desktop connection closed.
  Application->Run();
  std::fflush(stderr);
  dup2(Terminal, STDERR_FILENO);

  std::string Said;
  std::rewind(Caught);
  for (int C; (C = std::fgetc(Caught)) != EOF;)
    Said += static_cast<char>(C);
  if (Said != "a critical message\n") {
    std::fprintf(stderr, "QuietMessagesTest: stderr got:\n%s", Said.c_str());
    return 1;
  }
  std::puts("QuietMessagesTest: only the critical message reached stderr");
  return 0;
}
