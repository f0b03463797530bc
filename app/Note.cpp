#include "app/Note.h"

#include "platform/System.h"

std::vector<std::string> NoteLines() {
  // A Windows player copies quilmarch.exe into the game folder; a Linux player starts the
  // installed program there.
  const bool windows = platform::ThisSystem == platform::System::Windows;
  return {
      "Quilmarch for \"Call To Power II\"",
      "",
      "Quilmarch project: questions and ideas go to the project's issue tracker.",
      "Please report on bugs and send your advices about personality descriptions.",
      "",
      "How it must work:",
      "",
      windows ? "Place exe-file in your Call To Power II root directory. It changes these files:"
              : "Run Quilmarch in your Call To Power II root directory. It changes these files:",
      "'ctp2_data \\ default \\ gamedata \\ civilisation.txt'",
      "'ctp2_data \\ default \\ aidata \\ personalities.txt'",
      "'gl_str.txt' of every language, in 'ctp2_data' and in 'Scenarios'",
      "",
      "1. Program creates set of random personalities.",
      "2. File 'personalities.txt' gets the new set; the game's own personalities stay.",
      "3. \"CIV_PERSONALITY\" items in file 'civilisation.txt' are changed by new ones.",
      "4. \"PERSONALITY_..._DESCRIPTION\" strings are added to every 'gl_str.txt'.",
      "'quilmarch-backup' keeps the game's original files: copy them back to undo.",
      "",
      "Have Fun.",
      "",
      "Good luck in your games. - The Quilmarch project",
  };
}
