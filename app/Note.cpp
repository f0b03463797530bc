#include "app/Note.h"

std::vector<std::string> NoteLines() {
  return {
      "Quilmarch for \"Call To Power II\"",
      "",
      "Quilmarch project: questions and ideas go to the project's issue tracker.",
      "Please report on bugs and send your advices about personality descriptions.",
      "",
      "How it must work:",
      "",
      "Place exe-file in your Call To Power II root directory and backup these files:",
      "'ctp2_data \\ default \\ gamedata \\ civilisation.txt'",
      "'ctp2_data \\ default \\ aidata \\ personalities.txt'",
      "'ctp2_data \\ english \\ gamedata \\ gl_str.txt'",
      "",
      "1. Program creates set of random personalities.",
      "2. File 'personalities.txt' is replaced by file with new set.",
      "3. \"CIV_PERSONALITY\" items in file 'civilisation.txt' are changed by new ones.",
      "4. \"PERSONALITY_..._DESCRIPTION\" strings are added to file \"gl_str.txt\".",
      "See this files for more information.",
      "",
      "Have Fun.",
      "",
      "Good luck in your games. - The Quilmarch project",
  };
}
