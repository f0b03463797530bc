#pragma once

// A RunHost for tests: remembers everything the run showed, in order.

#include "rewrite/Run.h"

#include <string>
#include <vector>

struct RecordingHost : RunHost {
  struct Shown {
    enum Kind { Message, ErrorBox, Close } kind;
    std::string text;
    std::string caption;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;

  void ShowMessage(const std::string& text) override {
    shown.push_back({Shown::Message, text, ""});
  }
  void ErrorBox(const std::string& text, const std::string& caption) override {
    shown.push_back({Shown::ErrorBox, text, caption});
  }
  void CloseMainWindow() override { shown.push_back({Shown::Close, "", ""}); }

  bool Closed() const { return !shown.empty() && shown.back().kind == Shown::Close; }
  // The one error box shown, or an empty text when there was none or more than one thing.
  std::string OnlyError() const {
    if (shown.size() != 1 || shown[0].kind != Shown::ErrorBox || shown[0].caption != "Error")
      return "";
    return shown[0].text;
  }
};
