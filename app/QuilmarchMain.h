#pragma once

// The program's one window: a fixed note about what a randomization run does to the game's
// data files, the question "Do you really want to proceed?", and "Yes" and "No".

#include "platform/Ui.h"

#include <cstdint>
#include <optional>

class TMainForm : public TForm {
public:
  TMemo* Memo1;
  TButton* Proceed;
  // "No". Hides TForm::Close, which the handlers therefore name through the base class.
  TButton* Close;
  TLabel* Label1;
  TLabel* Label2;

  // What "Yes" seeds the run with; the clock's seconds since 1970 when not given.
  std::optional<std::uint32_t> Seed;

  // "Yes": one randomization run, with this window as its host; a completed one goes into the
  // run log.
  void ProceedClick(TObject* Sender);
  // "No": closes the window, which ends the program.
  void CloseClick(TObject* Sender);

  // Builds the five controls from the window's fixed description.
  explicit TMainForm(TComponent* Owner);
};

extern TMainForm* MainForm;
