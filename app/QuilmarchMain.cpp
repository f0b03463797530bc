#include "app/QuilmarchMain.h"

#include "app/Note.h"
#include "app/Program.h"
#include "rewrite/Run.h"

#include <cstdint>
#include <ctime>

TMainForm* MainForm = nullptr;

namespace {

// The three things the run asks of the window.
class WindowHost : public RunHost {
public:
  explicit WindowHost(TMainForm& Form) : Form(Form) {}

  void ShowMessage(const std::string& Text) override { ::ShowMessage(Text); }
  void ErrorBox(const std::string& Text, const std::string& Caption) override {
    Application->MessageBox(Text, Caption, mbIconError | mbOk);
  }
  void CloseMainWindow() override { Form.TForm::Close(); }

private:
  TMainForm& Form;
};

TFont WindowFont() {
  TFont Font;
  Font.Name = "MS Sans Serif";
  Font.Height = 11;
  Font.Family = TFontFamily::SansSerif;
  Font.Color = TColor::clWindowText;
  return Font;
}

TFont HeadingFont() {
  TFont Font;
  Font.Name = "Times New Roman";
  Font.Height = 27;
  Font.Family = TFontFamily::Serif;
  Font.Color = TColor::clWindowText;
  return Font;
}

void Place(TControl& Control, int Left, int Top, int Width, int Height) {
  Control.Left = Left;
  Control.Top = Top;
  Control.Width = Width;
  Control.Height = Height;
}

void MakeHeading(TLabel& Label, const char* Caption) {
  Label.Caption = Caption;
  Label.ParentFont = false;
  Label.Font = HeadingFont();
  Label.AutoSize = true;
}

void MakeButton(TButton& Button, const char* Caption, int TabOrder) {
  Button.Caption = Caption;
  Button.TabOrder = TabOrder;
  Button.TabStop = true;
  Button.Default = false;
  Button.Cancel = false;
}

} // namespace

TMainForm::TMainForm(TComponent* Owner) : TForm(Owner) {
  Place(*this, 192, 107, 554, 463);
  Caption = "Quilmarch for \"Call To Power II\"";
  Color = TColor::clBtnFace;
  Font = WindowFont();
  Position = TPosition::poScreenCenter;

  Label1 = CreateOwned<TLabel>();
  Place(*Label1, 8, 8, 163, 31);
  MakeHeading(*Label1, "Read this note:");

  Label2 = CreateOwned<TLabel>();
  Place(*Label2, 104, 360, 345, 31);
  MakeHeading(*Label2, "Do you really want to proceed?");

  Memo1 = CreateOwned<TMemo>();
  Place(*Memo1, 8, 48, 529, 297);
  Memo1->Lines = NoteLines();
  Memo1->TabOrder = 0;
  Memo1->TabStop = false;
  Memo1->ReadOnly = true;
  Memo1->ScrollBars = TScrollStyle::ssNone;
  Memo1->WordWrap = true;

  Proceed = CreateOwned<TButton>();
  Place(*Proceed, 184, 400, 75, 25);
  MakeButton(*Proceed, "Yes", 1);
  Proceed->OnClick = [this](TObject* Sender) { ProceedClick(Sender); };

  Close = CreateOwned<TButton>();
  Place(*Close, 272, 400, 75, 25);
  MakeButton(*Close, "No", 2);
  Close->OnClick = [this](TObject* Sender) { CloseClick(Sender); };
  // Escape is "No": the window closes and nothing is changed.
  OnEscape = [this](TObject* Sender) { CloseClick(Sender); };
}

void TMainForm::ProceedClick(TObject* /*Sender*/) {
  WindowHost Host(*this);
  const std::uint32_t RunSeed = Seed.value_or(static_cast<std::uint32_t>(std::time(nullptr)));
  const RunReport Report = RandomizationRun(Host, RunSeed);
  if (Report.completed) {
    LogRun(Report, RunSeed);
  }
}

void TMainForm::CloseClick(TObject* /*Sender*/) {
  TForm::Close();
}
