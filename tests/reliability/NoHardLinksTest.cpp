// File systems without second names for files (FAT and exFAT on a USB stick or a memory card,
// some network folders): each refuses a hard link with a code of its own, and a run must take
// every one of them as "copies stand in for the old names", never as a failure. Once through
// the fault seam with each code, and once end to end on a real vfat file system, an image made
// with mkfs.vfat and mounted through a loop device (or fusefat where the kernel has no vfat
// driver), as root may (as CI runs).

#include "Fixtures.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"
#include "RecordingHost.h"

#include "platform/FileFaults.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace faults = platform::faults;
using installation::Files;
using platform::FileOp;

constexpr std::uint32_t kSeed = 515;

// The creates of "~old-" names in a run's journal: the copies that stood in for old names.
std::size_t CopiesStandingIn(const std::vector<faults::Operation>& journal) {
  return static_cast<std::size_t>(std::count_if(journal.begin(), journal.end(), [](const auto& op) {
    return op.op == FileOp::Create && fs::path(op.path).filename().string().starts_with("~old-");
  }));
}

TEST(NoHardLinks, EveryCodeForNoHardLinksMakesCopiesStandInAndOnlyThose) {
  struct Case {
    const char* name;
    int code;
    bool no_links; // taken as a file system without hard links
  };
  const Case cases[] = {
      {"EPERM (vfat, exFAT)", EPERM, true},
      {"EOPNOTSUPP (some network folders)", EOPNOTSUPP, true},
      {"EMLINK (too many names for one file)", EMLINK, true},
      {"EACCES (no right to write the folder)", EACCES, false},
      {"EIO (the disk failed)", EIO, false},
  };
  const Files game = installation::SampleGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    installation::GameFolder folder(game);
    faults::Reset();
    faults::StartJournal();
    faults::AlsoFailNthWithCode(FileOp::Link, 1, c.code, 1u << 30);
    RecordingHost host;
    RandomizationRun(host, kSeed);
    const std::size_t copies = CopiesStandingIn(faults::Journal());
    faults::Reset();
    if (c.no_links) {
      EXPECT_TRUE(host.Closed()) << host.OnlyError();
      EXPECT_GT(copies, 0u);
      EXPECT_EQ(installation::FirstDifference(folder.Now(), installation::Model(game, kSeed).files),
                "");
    } else {
      EXPECT_FALSE(host.Closed());
      EXPECT_EQ(copies, 0u);
      const std::string box = host.OnlyError();
      EXPECT_NE(box.find("second name"), std::string::npos) << box;
      EXPECT_EQ(installation::NotUnchangedButKept(game, folder.Now()), std::vector<std::string>{});
    }
  }
}

// A command's exit code and everything it wrote.
struct Ran {
  int code = -1;
  std::string output;
};
Ran Shell(const std::string& command) {
  Ran ran;
  // mkfs.vfat is in sbin, which an ordinary PATH may lack.
  FILE* pipe = ::popen(("PATH=\"$PATH:/usr/sbin:/sbin\" " + command + " 2>&1").c_str(), "r");
  if (!pipe)
    return ran;
  char buffer[512];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    ran.output.append(buffer, got);
  const int status = ::pclose(pipe);
  ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Whether the running kernel has a vfat driver of its own.
bool KernelHasVfat() {
  std::ifstream filesystems("/proc/filesystems");
  for (std::string line; std::getline(filesystems, line);) {
    if (line.size() >= 4 && line.compare(line.size() - 4, 4, "vfat") == 0 &&
        (line.size() == 4 || line[line.size() - 5] == '\t'))
      return true;
  }
  return false;
}

// A vfat file system in an image file, mounted while the object lives: through a loop device
// where the kernel has a vfat driver, else through fusefat, Debian's FAT driver in user space
// (some virtual machines' kernels have none), which refuses hard links with EPERM as the
// kernel's does.
class VfatStick {
public:
  explicit VfatStick(const fs::path& folder) : image_(folder / "stick.img"), at_(folder / "stick") {
    fs::create_directory(at_);
    if (::geteuid() != 0) {
      trouble_ = "mounting a vfat image takes root (CI runs as root); this test ran as user " +
                 std::to_string(::geteuid());
      return;
    }
    const Ran made =
        Shell("truncate -s 64M " + Quoted(image_) + " && mkfs.vfat -n QUILMARCH " + Quoted(image_));
    if (made.code != 0) {
      trouble_ = "cannot make a vfat image with mkfs.vfat (dosfstools, scripts/install-deps): " +
                 made.output;
      return;
    }
    in_user_space_ = !KernelHasVfat();
    const Ran mounted = in_user_space_
                            ? Shell("fusefat -o rw+ " + Quoted(image_) + " " + Quoted(at_))
                            : Shell("mount -t vfat -o loop " + Quoted(image_) + " " + Quoted(at_));
    if (mounted.code != 0) {
      trouble_ = in_user_space_
                     ? "this kernel has no vfat driver, and fusefat (scripts/install-deps) could "
                       "not mount the image (is there a /dev/fuse?): " +
                           mounted.output
                     : "this machine cannot mount a vfat image through a loop device (is there "
                       "a /dev/loop-control?): " +
                           mounted.output;
      return;
    }
    mounted_ = true;
  }
  ~VfatStick() {
    // Lazily where something still stands in it, so that the scratch folder can go.
    if (mounted_ && in_user_space_)
      Shell("fusermount -u " + Quoted(at_) + " || fusermount -u -z " + Quoted(at_));
    else if (mounted_)
      Shell("umount " + Quoted(at_) + " || umount -l " + Quoted(at_));
  }
  VfatStick(const VfatStick&) = delete;
  VfatStick& operator=(const VfatStick&) = delete;

  // Why it is not mounted; empty when it is.
  const std::string& Trouble() const { return trouble_; }
  const fs::path& Root() const { return at_; }

private:
  fs::path image_;
  fs::path at_;
  bool mounted_ = false;
  bool in_user_space_ = false;
  std::string trouble_;
};

TEST(NoHardLinks, ARunOnARealVfatFileSystemCompletesWithCopiesStandingIn) {
  installation::ScratchFolder scratch;
  const VfatStick stick(scratch.Path());
  ASSERT_TRUE(stick.Trouble().empty()) << stick.Trouble();
  const fs::path game_folder = stick.Root() / "CTP2";
  const Files game = installation::SampleGame();
  installation::Write(game, game_folder);

  const fs::path previous = fs::current_path();
  fs::current_path(game_folder);
  faults::Reset();
  faults::StartJournal();
  RecordingHost host;
  RandomizationRun(host, kSeed);
  const std::vector<faults::Operation> journal = faults::Journal();
  faults::Reset();
  fs::current_path(previous);

  EXPECT_TRUE(host.Closed()) << host.OnlyError();
  EXPECT_GT(CopiesStandingIn(journal), 0u) << "vfat gave hard links";
  EXPECT_EQ(installation::FirstDifference(installation::Read(game_folder),
                                          installation::Model(game, kSeed).files),
            "");
}

} // namespace
