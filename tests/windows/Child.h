#pragma once

// A program of the tests started in a process of its own, with its standard input and output
// on pipes of the test: followed until it says a line or ends, each wait with a deadline.

#include "platform/win32/Wide.h"

#include <chrono>
#include <optional>
#include <string>

class Child {
public:
  // Starts command_line (the program's path first) with folder as its working folder.
  Child(const std::string& command_line, const std::string& folder) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE child_in = nullptr, child_out = nullptr;
    if (!CreatePipe(&child_in, &in_, &inherited, 0) ||
        !CreatePipe(&out_, &child_out, &inherited, 0)) {
      failure_ = "no pipes: " + std::to_string(GetLastError());
      return;
    }
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = child_out;
    std::wstring line = platform::win32::Wide(command_line);
    PROCESS_INFORMATION started{};
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       platform::win32::Wide(folder).c_str(), &startup, &started)) {
      process_ = started.hProcess;
      CloseHandle(started.hThread);
    } else {
      failure_ = "not started: " + std::to_string(GetLastError());
    }
    CloseHandle(child_in);
    CloseHandle(child_out);
  }
  ~Child() {
    Kill();
    for (HANDLE handle : {in_, out_, process_}) {
      if (handle != nullptr) {
        CloseHandle(handle);
      }
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  HANDLE Process() const { return process_; }
  DWORD Id() const { return process_ != nullptr ? GetProcessId(process_) : 0; }
  // Everything it said so far, or why it could not be started.
  std::string Output() const { return failure_ + output_; }

  // Waits until it has said the line (a line of its own), at most seconds; false when it
  // ended or the deadline passed first.
  bool WaitForLine(const std::string& wanted, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const bool running = process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
      ReadWhatIsThere();
      if (HasLine(wanted)) {
        return true;
      }
      if (!running || std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      WaitForSingleObject(process_, 10); // returns at once should it end
    }
  }

  // Writes a line to its standard input.
  void Say(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(in_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  // Its exit code once it has ended, at most seconds from now; nothing when it has not.
  std::optional<DWORD> WaitForExit(int seconds) {
    if (process_ == nullptr ||
        WaitForSingleObject(process_, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    ReadWhatIsThere();
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }

  // Ends it at once, as the task manager does, and waits until it has.
  void Kill() {
    if (process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_, 99);
      WaitForSingleObject(process_, 30000);
    }
  }

private:
  void ReadWhatIsThere() {
    DWORD available = 0;
    while (out_ != nullptr && PeekNamedPipe(out_, nullptr, 0, nullptr, &available, nullptr) &&
           available > 0) {
      char bytes[4096];
      DWORD got = 0;
      if (!ReadFile(out_, bytes, available < sizeof bytes ? available : sizeof bytes, &got,
                    nullptr) ||
          got == 0) {
        return;
      }
      for (DWORD i = 0; i < got; ++i) {
        if (bytes[i] != '\r') { // the C library's text mode ends its lines so
          output_ += bytes[i];
        }
      }
    }
  }
  bool HasLine(const std::string& wanted) const {
    return output_.starts_with(wanted + "\n") ||
           output_.find("\n" + wanted + "\n") != std::string::npos;
  }

  HANDLE in_ = nullptr;
  HANDLE out_ = nullptr;
  HANDLE process_ = nullptr;
  std::string output_;
  std::string failure_;
};

// The path of a program built beside the running one (the test programs and their helpers).
inline std::string BesideThisProgram(const std::string& name) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::string here = platform::win32::Utf8(std::wstring_view(path, length));
  return here.substr(0, here.find_last_of("\\/") + 1) + name;
}
