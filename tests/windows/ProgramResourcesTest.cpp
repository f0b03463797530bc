// The resources compiled into quilmarch.exe, read back from the built file as Windows reads
// them: the main icon, the version block and the manifest.

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class ProgramResources : public ::testing::Test {
protected:
  void SetUp() override {
    Program = LoadLibraryExA(QUILMARCH_PROGRAM, nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(Program, nullptr) << QUILMARCH_PROGRAM;
  }
  void TearDown() override { FreeLibrary(Program); }

  std::string Resource(LPCSTR Name, LPCSTR Type) const {
    HRSRC Found = FindResourceA(Program, Name, Type);
    if (Found == nullptr) {
      return {};
    }
    const auto* Bytes = static_cast<const char*>(LockResource(LoadResource(Program, Found)));
    return std::string(Bytes, SizeofResource(Program, Found));
  }

  HMODULE Program = nullptr;
};

TEST_F(ProgramResources, TheMainIconComesInTheSizesTheDesktopAsksFor) {
  // Resource 1, which the backend loads for its windows; Explorer takes the first group. Its
  // directory: a 6-byte header with the count at offset 4, then 14 bytes per image, whose
  // first byte is the width (0 for 256).
  const std::string Group = Resource(MAKEINTRESOURCEA(1), RT_GROUP_ICON);
  ASSERT_GE(Group.size(), 6u);
  const unsigned Count =
      static_cast<unsigned char>(Group[4]) + 256u * static_cast<unsigned char>(Group[5]);
  ASSERT_EQ(Group.size(), 6u + 14u * Count);
  std::set<int> Widths;
  for (unsigned Image = 0; Image < Count; ++Image) {
    const int Width = static_cast<unsigned char>(Group[6 + 14 * Image]);
    Widths.insert(Width == 0 ? 256 : Width);
  }
  for (int Size : {16, 24, 32, 48, 256}) {
    EXPECT_EQ(Widths.count(Size), 1u) << "no image of its own at " << Size;
  }
  EXPECT_NE(LoadIconA(Program, MAKEINTRESOURCEA(1)), nullptr);
}

TEST_F(ProgramResources, TheVersionBlockNamesTheProductAndItsVersion) {
  DWORD Ignored = 0;
  const DWORD Size = GetFileVersionInfoSizeA(QUILMARCH_PROGRAM, &Ignored);
  ASSERT_GT(Size, 0u);
  std::vector<char> Block(Size);
  ASSERT_TRUE(GetFileVersionInfoA(QUILMARCH_PROGRAM, 0, Size, Block.data()));
  auto Value = [&](const char* Name) {
    char* Text = nullptr;
    UINT Length = 0;
    const std::string Path = std::string("\\StringFileInfo\\040904E4\\") + Name;
    if (!VerQueryValueA(Block.data(), Path.c_str(), reinterpret_cast<void**>(&Text), &Length)) {
      return std::string();
    }
    return std::string(Text);
  };
  EXPECT_EQ(Value("ProductName"), "Quilmarch");
  EXPECT_EQ(Value("ProductVersion"), QUILMARCH_VERSION);
  EXPECT_EQ(Value("FileVersion"), QUILMARCH_VERSION);
  EXPECT_EQ(Value("FileDescription"), "New AI personalities for Call To Power II");
  EXPECT_EQ(Value("OriginalFilename"), "quilmarch.exe");
}

TEST_F(ProgramResources, TheManifestAsksForNoElevationTheCurrentControlsAndPerMonitorDensity) {
  // Resource 1 of type RT_MANIFEST: the one Windows reads when it starts a program.
  const std::string Manifest = Resource(MAKEINTRESOURCEA(1), RT_MANIFEST);
  ASSERT_FALSE(Manifest.empty());
  for (const char* Wanted :
       {"level=\"asInvoker\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
        "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/"
        "WindowsSettings\">true/pm</dpiAware>",
        ">PerMonitorV2, PerMonitor</dpiAwareness>"}) {
    EXPECT_NE(Manifest.find(Wanted), std::string::npos) << Wanted;
  }
  EXPECT_EQ(Manifest.find("requireAdministrator"), std::string::npos);
}

} // namespace
