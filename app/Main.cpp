// The program's entry point: the application object, the main window, the event loop.

#include "app/QuilmarchMain.h"

#include <exception>

int main() {
  // std::exception rather than only Exception: exhausted memory comes as std::bad_alloc.
  try {
    Application->Initialize();
    Application->CreateForm(MainForm);
    Application->Run();
  } catch (const std::exception& E) {
    Application->ShowException(E);
  }
  return 0;
}
