#include "WindowFixture.h"

#include "Fixtures.h"
#include "Installation.h"
#include "Judge.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

WindowFixture::WindowFixture() : WindowFixture(installation::OriginalRelease()) {}

WindowFixture::WindowFixture(const std::map<std::string, std::string>& Files)
    : Saved(Application), SavedDirectory(std::filesystem::current_path()) {
  Application = &App;
  Application->Initialize();
  Application->CreateForm(MainForm);
  installation::Write(Files, Before());
  installation::Write(Files, Game());
  std::filesystem::current_path(Game());
}

WindowFixture::~WindowFixture() {
  std::filesystem::current_path(SavedDirectory);
  Application = Saved;
  MainForm = nullptr;
}

std::vector<std::string> WindowFixture::Unchanged() const {
  return installation::NotUnchanged(installation::Read(Before()), installation::Read(Game()));
}

std::vector<std::string> WindowFixture::Rewritten(std::uint32_t first, std::uint32_t last) const {
  return installation::NotRewrittenWithSeed(installation::Read(Before()),
                                            installation::Read(Game()), first, last);
}

std::filesystem::path WindowFixture::Before() const {
  return std::filesystem::path(Root.path().toStdString()) / "before";
}

std::filesystem::path WindowFixture::Game() const {
  return std::filesystem::path(Root.path().toStdString()) / "game";
}

bool WindowFixture::RunWith(const std::function<void()>& Action) {
  QTimer::singleShot(0, [Action] {
    if (QTest::qWaitForWindowExposed(Widget(MainForm))) {
      Action();
    }
  });
  bool Closed = true;
  QTimer Watchdog;
  Watchdog.setSingleShot(true);
  QObject::connect(&Watchdog, &QTimer::timeout, [&Closed] {
    Closed = false;
    MainForm->TForm::Close();
  });
  Watchdog.start(20000);
  Application->Run();
  return Closed;
}
