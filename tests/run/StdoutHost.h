#pragma once

// A RunHost for the run in a process of its own (the children of the reliability tests and of
// the Windows tests): says what the run shows on stdout, one line each, "message: <text>",
// "error: <caption>: <text>", "closed", and turns it into the process's exit code.

#include "rewrite/Run.h"

#include <cstdio>
#include <string>

class StdoutHost : public RunHost {
public:
  void ShowMessage(const std::string& text) override { Line("message: " + text); }
  void ErrorBox(const std::string& text, const std::string& caption) override {
    Line("error: " + caption + ": " + text);
    errors_ = true;
  }
  void CloseMainWindow() override {
    Line("closed");
    closed_ = true;
  }
  // 0 when the run closed the window (it completed), 1 when it ended with an error box, 2 when
  // it ended showing neither.
  int ExitCode() const { return closed_ && !errors_ ? 0 : errors_ ? 1 : 2; }

private:
  static void Line(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout); // what was shown must survive the process being killed right after it
  }
  bool closed_ = false;
  bool errors_ = false;
};
