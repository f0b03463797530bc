// quilmarch.exe in folders named in any script, whatever the system's code page: a game folder
// and a scenario folder in Cyrillic, Greek and Chinese are read, rewritten and named in the
// boxes as they are, read back from the boxes as Windows holds their texts. A picture of the
// screen with such a box stays in the build folder, to look at.

#include "Child.h"
#include "Fixtures.h"
#include "Installation.h"
#include "Judge.h"
#include "Locale.h"
#include "ProgramWindows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using installation::Files;

const fs::path ProgramPath = fs::absolute("quilmarch.exe");
const std::string Program = installation::Utf8(ProgramPath);

const std::string Cyrillic = "Ядерная разрядка";
const std::string Greek = "Μόνο ελληνικά";
const std::string Chinese = "游戏";

// The screen as it is now, as a 24-bit BMP file at path.
void SaveScreen(const fs::path& path) {
  HDC Screen = GetDC(nullptr);
  const int Width = GetDeviceCaps(Screen, HORZRES);
  const int Height = GetDeviceCaps(Screen, VERTRES);
  HDC Memory = CreateCompatibleDC(Screen);
  HBITMAP Picture = CreateCompatibleBitmap(Screen, Width, Height);
  const HGDIOBJ Previous = SelectObject(Memory, Picture);
  BitBlt(Memory, 0, 0, Width, Height, Screen, 0, 0, SRCCOPY);
  SelectObject(Memory, Previous);
  BITMAPINFOHEADER Header{};
  Header.biSize = sizeof Header;
  Header.biWidth = Width;
  Header.biHeight = Height; // bottom-up, as BMP files store their rows
  Header.biPlanes = 1;
  Header.biBitCount = 24;
  Header.biCompression = BI_RGB;
  const std::size_t Row = (static_cast<std::size_t>(Width) * 3 + 3) / 4 * 4;
  std::vector<char> Pixels(Row * static_cast<std::size_t>(Height));
  GetDIBits(Memory, Picture, 0, static_cast<UINT>(Height), Pixels.data(),
            reinterpret_cast<BITMAPINFO*>(&Header), DIB_RGB_COLORS);
  DeleteObject(Picture);
  DeleteDC(Memory);
  ReleaseDC(nullptr, Screen);
  BITMAPFILEHEADER File{};
  File.bfType = 0x4D42; // "BM"
  File.bfOffBits = sizeof File + sizeof Header;
  File.bfSize = static_cast<DWORD>(File.bfOffBits + Pixels.size());
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&File), sizeof File);
  out.write(reinterpret_cast<const char*>(&Header), sizeof Header);
  out.write(Pixels.data(), static_cast<std::streamsize>(Pixels.size()));
}

// The sample game with its scenario folder named scenario.
Files WithScenarioNamed(const std::string& scenario) {
  Files game;
  for (const auto& [path, bytes] : installation::SampleGame()) {
    const std::string sample = "Scenarios/SAMPLE/";
    game[path.starts_with(sample) ? "Scenarios/" + scenario + "/" + path.substr(sample.size())
                                  : path] = bytes;
  }
  return game;
}

struct Case {
  const char* name;
  std::string folder; // the game folder's name
  Files game;
  std::string says;       // in the box after "Yes"; empty: the run completes
  const char* screenshot; // of the box, when given
};

std::vector<Case> Cases() {
  Files stray = installation::SampleGame();
  stray["Scenarios/" + Greek + "/scen0000/default/aidata/personalities.txt"] =
      stray.at(installation::PersonalitiesPath);
  return {
      {"a game folder and a scenario folder of three scripts",
       Cyrillic + " " + Greek + " " + Chinese, WithScenarioNamed(Cyrillic + " " + Chinese), "",
       nullptr},
      {"a scenario folder named in a box", Chinese + " " + Cyrillic, stray,
       "The scenario folder 'Scenarios\\" + Greek +
           "\\scen0000' has a personalities.txt of its own but no civilisation.txt.",
       "a-scenario-folder-in-greek.bmp"},
      // The folder's whole path, as the system names the folder the program was started in.
      {"the folder it was started in, named in a box",
       Cyrillic + " " + Greek + " " + Chinese,
       {{"Downloads/readme.txt", "not a game\r\n"}},
       "Quilmarch was started in '",
       "the-folder-it-was-started-in.bmp"},
  };
}

TEST(Win32Names, FoldersOfAnyScriptAreReadRewrittenAndNamedAsTheyAre) {
  for (const Case& each : Cases()) {
    SCOPED_TRACE(each.name);
    installation::ScratchFolder scratch;
    const fs::path folder = scratch.Path() / installation::PathOf(each.folder);
    ASSERT_NO_THROW(installation::Write(each.game, folder)) << WineNeedsUtf8;
    ASSERT_EQ(installation::FirstDifference(installation::Read(folder), each.game), "")
        << WineNeedsUtf8;

    const auto started = static_cast<std::uint32_t>(std::time(nullptr));
    Child program("\"" + Program + "\"", installation::Utf8(folder));
    const DWORD id = program.Id();
    ASSERT_NE(id, 0u) << program.Output();
    HWND window = WaitFor([&] { return WindowOf(id, "QuilmarchForm"); });
    ASSERT_NE(window, nullptr) << "no window of " << Program;
    EXPECT_EQ(TextOf(window), "Quilmarch for \"Call To Power II\"");

    HWND yes = FindWindowExW(window, nullptr, L"Button", L"Yes");
    ASSERT_NE(yes, nullptr);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(yes), BN_CLICKED),
                 reinterpret_cast<LPARAM>(yes));
    if (each.says.empty()) {
      // The program ends once the run completes; a box says why it did not.
      HWND box = WaitFor([&] {
        return WaitForSingleObject(program.Process(), 0) == WAIT_OBJECT_0 ? window
                                                                          : WindowOf(id, "#32770");
      });
      ASSERT_NE(box, nullptr) << "neither ended nor showed a box";
      if (box != window) {
        // With its text, which the system may put in after showing it.
        WaitFor(
            [&] { return ControlTexts(box).find("\n\n") != std::string::npos ? box : nullptr; });
        FAIL() << "the run stopped with a box: " << ControlTexts(box);
      }
      ASSERT_EQ(program.WaitForExit(Deadline), DWORD{0});
      const auto ended = static_cast<std::uint32_t>(std::time(nullptr));
      EXPECT_EQ(
          installation::NotRewrittenWithSeed(each.game, installation::Read(folder), started, ended),
          std::vector<std::string>{});
      continue;
    }
    HWND box = WaitFor([&] { return WindowOf(id, "#32770"); });
    ASSERT_NE(box, nullptr) << "no box after the run";
    std::string says = each.says;
    if (says.ends_with("'"))
      says += installation::Utf8(folder) + "', which holds no ctp2_data folder.";
    // The box may stand before the system has put its text in.
    WaitFor([&] { return ControlTexts(box).find(says) != std::string::npos ? box : nullptr; });
    const std::string texts = ControlTexts(box);
    EXPECT_NE(texts.find(says), std::string::npos) << texts;
    EXPECT_EQ(texts.find('?'), std::string::npos) << texts;
    if (each.screenshot != nullptr) {
      // Painted before the picture is taken: each returns once the program has drawn it.
      for (HWND shown : {window, box})
        RedrawWindow(shown, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      SaveScreen(ProgramPath.parent_path() / "screenshots" / each.screenshot);
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_NE(WaitFor([&] { return WindowOf(id, "#32770") == nullptr ? window : nullptr; }),
              nullptr)
        << "the box stayed";
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(Deadline), DWORD{0});
    EXPECT_EQ(installation::NotUnchanged(each.game, installation::Read(folder)),
              std::vector<std::string>{});
  }
}

} // namespace
