// Renaming without replacing where the system cannot do it in one step: a file system that
// refuses renameat2's RENAME_NOREPLACE (EINVAL), a kernel without renameat2 (ENOSYS). The file
// services then give the file its new name as a second name and remove the first: that never
// replaces what stands at the new name either, and leaves only the new name. Where the file
// system has no second names either (FAT in user space), they rename once nothing stands there. Each case runs in
// a process of its own where the system refuses so (RefusedRenames.h), and where it does not:
// the outcome is the same.

#include "platform/File.h"
#include "platform/ScratchFolder.h"

#include "RefusedRenames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  std::map<std::string, std::string> files;   // path and bytes
  std::vector<std::string> folders;           // made first
  std::map<std::string, std::string> links;   // path and the target it names
  std::map<std::string, std::string> seconds; // a second name and the file it is given to
  std::string from, to;
  int code;                       // 0 for success
  std::vector<std::string> after; // "name=bytes", "name/" for a folder, "name@" for a link
};

// What folder holds, as Case::after has it.
std::vector<std::string> Holding(const fs::path& folder) {
  std::vector<std::string> now;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().lexically_relative(folder).generic_string();
    if (entry.is_symlink())
      now.push_back(path + "@");
    else if (entry.is_directory())
      now.push_back(path + "/");
    else
      now.push_back(path + "=" + ScratchFolder::Contents(entry.path().string()));
  }
  std::sort(now.begin(), now.end());
  return now;
}

// Codes the child ends with when it could not be set up, beyond every errno value here.
constexpr int NoFilter = 250, FilterIneffective = 251;

// The rename in a process of its own in folder, where the system refuses renaming without
// replacing with refused (0: where it does not). Its exit code: 0, the rename's error code, or
// one of the codes above.
int RenameNewIn(const fs::path& folder, const Case& each, int refused, int links_refused) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0)
      _exit(NoFilter);
    if (refused != 0) {
      if (!reliability::RefuseRenamingWithoutReplacing(refused))
        _exit(NoFilter);
      // Refused before the system looks at the paths: the fallback is what the rename takes.
      // (The C library turns ENOSYS into EINVAL; the system call itself says ENOSYS.)
      if (syscall(SYS_renameat2, AT_FDCWD, "a", AT_FDCWD, "b", RENAME_NOREPLACE) == 0 ||
          errno != refused)
        _exit(FilterIneffective);
    }
    if (links_refused != 0) {
      if (!reliability::RefuseHardLinks(links_refused))
        _exit(NoFilter);
      if (::link("a", "never") == 0 || errno != links_refused)
        _exit(FilterIneffective);
    }
    platform::FileError error;
    _exit(platform::RenameNewFile(each.from, each.to, &error) ? 0 : error.code);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

const Case Cases[] = {
    {"ToAFreeNameInAnotherFolder", {{"a", "x"}}, {"d"}, {}, {}, "a", "d/b", 0, {"d/", "d/b=x"}},
    {"OverAFile", {{"a", "new"}, {"b", "old"}}, {}, {}, {}, "a", "b", EEXIST, {"a=new", "b=old"}},
    {"OverAnEmptyFile", {{"a", "new"}, {"b", ""}}, {}, {}, {}, "a", "b", EEXIST, {"a=new", "b="}},
    {"OverADanglingLink", {{"a", "x"}}, {}, {{"l", "none"}}, {}, "a", "l", EEXIST, {"a=x", "l@"}},
    {"OverALinkToAFile",
     {{"a", "new"}, {"t", "old"}},
     {},
     {{"l", "t"}},
     {},
     "a",
     "l",
     EEXIST,
     {"a=new", "l@", "t=old"}},
    {"OverAFolder", {{"a", "x"}}, {"d"}, {}, {}, "a", "d", EEXIST, {"a=x", "d/"}},
    {"OntoASecondNameOfItself",
     {{"a", "x"}},
     {},
     {},
     {{"b", "a"}},
     "a",
     "b",
     EEXIST,
     {"a=x", "b=x"}},
    {"OfALinkMovesTheLink", {{"t", "x"}}, {}, {{"l", "t"}}, {}, "l", "m", 0, {"m@", "t=x"}},
    {"OfNothing", {}, {}, {}, {}, "a", "b", ENOENT, {}},
    {"IntoAMissingFolder", {{"a", "x"}}, {}, {}, {}, "a", "none/a", ENOENT, {"a=x"}},
};

TEST(RenameWithoutReplacing,
     NeverReplacesAndLeavesOnlyTheNewNameWhereTheSystemCannotDoItInOneStep) {
  const struct {
    const char* name;
    int refused;
    int links_refused;
  } systems[] = {{"RenameNoReplaceSupported", 0, 0},
                 {"RenameNoReplaceRefusedEINVAL", EINVAL, 0},
                 {"RenameAt2MissingENOSYS", ENOSYS, 0},
                 {"NeitherRenameNoReplaceNorHardLinks", EINVAL, EPERM}};
  for (const auto& system : systems) {
    for (const Case& each : Cases) {
      SCOPED_TRACE(std::string(system.name) + ", " + each.name);
      ScratchFolder scratch;
      const fs::path folder = scratch.Folder();
      for (const std::string& path : each.folders)
        fs::create_directories(folder / path);
      for (const auto& [path, bytes] : each.files)
        scratch.Put(path, bytes);
      for (const auto& [path, target] : each.links)
        fs::create_symlink(target, folder / path);
      for (const auto& [second, first] : each.seconds)
        fs::create_hard_link(folder / first, folder / second);
      const int code = RenameNewIn(folder, each, system.refused, system.links_refused);
      ASSERT_NE(code, NoFilter) << "the system took no filter of its calls";
      ASSERT_NE(code, FilterIneffective) << "the filter did not refuse renameat2";
      EXPECT_EQ(code, each.code) << (code > 0 ? std::strerror(code) : "");
      EXPECT_EQ(Holding(folder), each.after);
    }
  }
}

} // namespace
