// game_check: the end-to-end test's judge of a game folder after the program has run in it.
//   game_check rewritten BEFORE AFTER   the three data files were rewritten consistently
//   game_check unchanged BEFORE AFTER   the three data files are byte-identical
//   game_check sample FOLDER            writes the tests' small sample game into FOLDER
// Prints what is wrong and exits 1, or exits 0.

#include "GameFolder.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "sample") == 0) {
    gamefolder::WriteSample(argv[2]);
    return 0;
  }
  if (argc != 4) {
    std::cerr << "usage: game_check rewritten|unchanged BEFORE AFTER | sample FOLDER\n";
    return 2;
  }
  const bool Rewritten = std::strcmp(argv[1], "rewritten") == 0;
  const auto Problems = Rewritten ? gamefolder::RewriteProblems(argv[2], argv[3])
                                  : gamefolder::ChangeProblems(argv[2], argv[3]);
  for (const std::string& Problem : Problems) {
    std::cerr << "game_check: " << Problem << '\n';
  }
  return Problems.empty() ? 0 : 1;
}
