// The entry point's path for an exception that escapes its steps, in a process of its own as
// the program runs it: the application owns its QApplication here. A form that cannot be made
// throws from CreateForm; the exception must be shown with the standard display, and the
// process must then end normally (exit code 0), its desktop connection closed while Qt still
// stands. Exits 1 when the display was not as it must be; a crash at exit fails as well.

#include "ModalBoxes.h"

#include "platform/Ui.h"

#include <cstdio>
#include <memory>

namespace {

class FailingForm : public TForm {
public:
  explicit FailingForm(TComponent* Owner) : TForm(Owner) {
    throw Exception("The window could not be made");
  }
};

FailingForm* Failing = nullptr;

} // namespace

int main() {
  std::unique_ptr<ModalBoxes> Boxes;
  try {
    Application->Initialize();
    Boxes = std::make_unique<ModalBoxes>();
    Application->CreateForm(Failing);
  } catch (const std::exception& E) {
    Application->ShowException(E);
  }
  const bool Shown = Boxes != nullptr && Boxes->Shown().size() == 1 &&
                     Boxes->Shown().front().Text == "The window could not be made" &&
                     Boxes->Shown().front().Icon == QMessageBox::Critical;
  Boxes.reset();
  if (!Shown || Failing != nullptr || Application->MainForm() != nullptr) {
    std::fprintf(stderr, "EntryPointTest: the exception was not shown as it must be\n");
    return 1;
  }
  std::puts("EntryPointTest: shown; ending normally");
  return 0;
}
