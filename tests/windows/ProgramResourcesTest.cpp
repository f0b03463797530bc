// The resources compiled into quilmarch.exe, read back from the built file as Windows reads
// them: the main icon, the version block and the manifest; and the header Windows reads before
// it starts the program at all.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The built file's bytes, as the loader of an older Windows would meet them.
std::string ProgramBytes() {
  std::ifstream File(QUILMARCH_PROGRAM, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

template <typename Record> bool ReadAt(const std::string& Bytes, size_t Offset, Record& Out) {
  if (Offset > Bytes.size() || Bytes.size() - Offset < sizeof(Record)) {
    return false;
  }
  std::memcpy(&Out, Bytes.data() + Offset, sizeof(Record));
  return true;
}

TEST(ProgramHeader, IsA32BitWindowProgramForVistaAndLater) {
  // One file for every Windows the game is played on: a 32-bit program runs on 64-bit Windows
  // too, and a Windows older than the version declared refuses it with its own message, where
  // it would otherwise fail on the first function it lacks.
  const std::string Bytes = ProgramBytes();
  IMAGE_DOS_HEADER Dos{};
  ASSERT_TRUE(ReadAt(Bytes, 0, Dos)) << QUILMARCH_PROGRAM << " holds " << Bytes.size() << " bytes";
  ASSERT_EQ(Dos.e_magic, IMAGE_DOS_SIGNATURE);
  IMAGE_NT_HEADERS32 Nt{};
  ASSERT_TRUE(ReadAt(Bytes, static_cast<size_t>(Dos.e_lfanew), Nt));
  ASSERT_EQ(Nt.Signature, IMAGE_NT_SIGNATURE);

  struct Field {
    const char* Name;
    unsigned Found;
    unsigned Wanted;
  };
  const IMAGE_OPTIONAL_HEADER32& Optional = Nt.OptionalHeader;
  for (const Field& Each : {
           Field{"machine (x86)", Nt.FileHeader.Machine, IMAGE_FILE_MACHINE_I386},
           Field{"optional header (PE32)", Optional.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC},
           Field{"subsystem (windows)", Optional.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI},
           Field{"subsystem major version", Optional.MajorSubsystemVersion, 6},
           Field{"subsystem minor version", Optional.MinorSubsystemVersion, 0},
           Field{"system major version", Optional.MajorOperatingSystemVersion, 6},
           Field{"system minor version", Optional.MinorOperatingSystemVersion, 0},
       }) {
    EXPECT_EQ(Each.Found, Each.Wanted) << "the header's " << Each.Name << ": 0x" << std::hex
                                       << Each.Found << ", not 0x" << Each.Wanted;
  }
}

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

// The text of each element of Manifest that begins with Opening, up to its end.
std::vector<std::string> Elements(const std::string& Manifest, const std::string& Opening) {
  std::vector<std::string> Found;
  for (size_t At = Manifest.find(Opening); At != std::string::npos;
       At = Manifest.find(Opening, At + 1)) {
    const size_t End = Manifest.find('>', At);
    Found.push_back(Manifest.substr(At, End == std::string::npos ? End : End + 1 - At));
  }
  return Found;
}

// The value of Attribute in Element, or "" without one.
std::string Attribute(const std::string& Element, const std::string& Attribute) {
  const std::string Opening = " " + Attribute + "=\"";
  const size_t At = Element.find(Opening);
  if (At == std::string::npos) {
    return {};
  }
  const size_t Begin = At + Opening.size();
  return Element.substr(Begin, Element.find('"', Begin) - Begin);
}

TEST_F(ProgramResources, TheManifestNamesThe32BitProgramAndEveryWindowsFromVistaOn) {
  const std::string Manifest = Resource(MAKEINTRESOURCEA(1), RT_MANIFEST);
  ASSERT_FALSE(Manifest.empty());
  // The program's own identity comes first, before the controls it depends on; with another
  // architecture than its own, Windows refuses to start it (a side-by-side error).
  const std::vector<std::string> Identities = Elements(Manifest, "<assemblyIdentity ");
  ASSERT_FALSE(Identities.empty());
  EXPECT_EQ(Attribute(Identities.front(), "name"), "Quilmarch") << Identities.front();
  EXPECT_EQ(Attribute(Identities.front(), "processorArchitecture"), "x86") << Identities.front();

  // Each Windows the program declares it was made for, so that none treats it as an old
  // program to be humoured.
  std::set<std::string> Supported;
  for (const std::string& Each : Elements(Manifest, "<supportedOS ")) {
    Supported.insert(Attribute(Each, "Id"));
  }
  const std::set<std::string> Wanted = {
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}", // Vista
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", // 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", // 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", // 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // 10 and 11
  };
  for (const std::string& Id : Wanted) {
    EXPECT_EQ(Supported.count(Id), 1u) << "no supportedOS " << Id;
  }
  for (const std::string& Id : Supported) {
    EXPECT_EQ(Wanted.count(Id), 1u) << "a supportedOS no Windows has: " << Id;
  }
}

} // namespace
