#pragma once

// What the window's tests share: a fresh application object with the main window, created as
// the entry point creates them, and a scratch game folder as the working directory.

#include "app/QuilmarchMain.h"
#include "platform/qt/QtUi.h"

#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class WindowFixture {
public:
  // The game is the original release's, or Game (a map of files as tests/installation has them).
  WindowFixture();
  explicit WindowFixture(const std::map<std::string, std::string>& Game);
  ~WindowFixture();

  // The original game (never touched) and the game the program works in (the working directory),
  // both a whole installation of the tests' own.
  std::filesystem::path Before() const;
  std::filesystem::path Game() const;

  // What is wrong with the game as the result of no run, or of one run started between the
  // clock's seconds since 1970 first and last; empty when nothing is.
  std::vector<std::string> Unchanged() const;
  std::vector<std::string> Rewritten(std::uint32_t first, std::uint32_t last) const;

  // The native widget of one of the window's controls, or of the window itself.
  static QWidget* Widget(const TControl* Control) { return QtWidget(*Control); }

  // Runs the event loop as the entry point does, with Action performed inside it once the
  // window shows. False when the window did not close within a generous time.
  static bool RunWith(const std::function<void()>& Action);

private:
  TApplication App;
  TApplication* Saved;
  QTemporaryDir Root;
  std::filesystem::path SavedDirectory;
};
