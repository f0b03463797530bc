#pragma once

// The randomization run: gives the game's leaders new personalities by rewriting
// civilisation.txt, personalities.txt and gl_str.txt under the current working directory.

#include "personality/TPerson.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the run needs of the user interface, and nothing more.
class RunHost {
public:
  virtual ~RunHost() = default;
  // A plain modal message with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // A modal error box: the text, a caption, the error icon and an OK button.
  virtual void ErrorBox(const std::string& text, const std::string& caption) = 0;
  // Closes the main window, which ends the program.
  virtual void CloseMainWindow() = 0;
};

using PersonList = std::vector<std::unique_ptr<TPerson>>;

// What a run did: the line a player reads after it, and its line in the run log.
struct RunReport {
  bool completed = false; // every file was replaced
  int leaders = 0;        // leader entries that were given a new personality
  int personalities = 0;  // records written: leaders that drew the same traits share one
  int files = 0;          // files replaced
};

// One run, seeded with seed (the window passes the clock's seconds since 1970). Reports what
// stops it through host; a completed run shows nothing and closes the main window.
RunReport RandomizationRun(RunHost& host, std::uint32_t seed);

// True when an element of list has the same traits as person.
bool IsInList(const TPerson* person, const PersonList* list);
