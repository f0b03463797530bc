// The program's entry point: its command line, then the window or a run without it.

#include "app/CommandLine.h"
#include "app/Program.h"

#include "platform/Ui.h"

#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const CommandLine line = ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  // std::exception rather than only Exception: exhausted memory comes as std::bad_alloc.
  try {
    return RunProgram(line);
  } catch (const std::exception& E) {
    Application->ShowException(E);
  }
  return line.yes ? 1 : 0;
}
