// The tracer itself (SystemCalls.h), on a program that makes every kind of file call it
// decodes (FileCallsChild.cpp), plain and relative to folders' descriptors: each call is
// decoded with the paths it named, resolved through the descriptors as they stood, and the
// files and folders they named; what makes nothing new is not decoded at all.

#include "ChildProcess.h"

#include "Installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace reliability {
namespace {

// One operand as expected: its role and the path it names in the folder; an empty path for
// one named otherwise (through /proc).
struct Expected {
  Role role;
  std::string path;
};

struct ExpectedCall {
  std::vector<std::string> names; // the call, or the calls the C library may make for it
  Makes makes;
  std::vector<Expected> operands;
  bool may_fail = false; // the call may need a privilege
};

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0)
    return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

TEST(SystemCalls, EachFileCallIsDecodedWithWhatItsPathsAndDescriptorsNamed) {
  installation::ScratchFolder scratch;
  const fs::path folder = fs::canonical(scratch.Path());
  ChildOptions options;
  options.args = {FILE_CALLS_CHILD, folder.string()};
  options.decode = true;
  const ChildOutcome outcome = RunChildProcess(options);
  ASSERT_EQ(outcome.failure, "");
  ASSERT_TRUE(outcome.exited && outcome.exit_code == 0) << outcome.output;

  using enum Role;
  const std::vector<ExpectedCall> expected = {
      {{"openat2"}, Makes::File, {{NewName, "made"}}},
      {{"write"}, Makes::Nothing, {{Changes, "made"}}},
      {{"fsync"}, Makes::Nothing, {{Syncs, "made"}}},
      {{"mkdirat"}, Makes::Folder, {{NewName, "inner"}}},
      {{"linkat"}, Makes::Nothing, {{Source, "made"}, {NewName, "inner/second"}}},
      {{"renameat2"}, Makes::Nothing, {{Source, "made"}, {NewName, "inner/moved"}}},
      {{"symlinkat"}, Makes::Link, {{NewName, "inner/link"}}},
      {{"openat"}, Makes::File, {{NewName, "inner/fresh"}}},
      {{"write"}, Makes::Nothing, {{Changes, "inner/fresh"}}},
      {{"linkat"},
       Makes::Nothing,
       {{Source, "inner/fresh"}, {NewName, "inner/by-descriptor"}},
       true},
      {{"linkat"}, Makes::Nothing, {{Source, ""}, {NewName, "inner/by-proc"}}},
      {{"fsync"}, Makes::Nothing, {{Syncs, "inner"}}},
      {{"unlinkat"}, Makes::Nothing, {{Removes, "inner/second"}}},
      {{"mkdirat"}, Makes::Folder, {{NewName, "gone"}}},
      {{"unlinkat"}, Makes::Nothing, {{Removes, "gone"}}},
      {{"mkdir", "mkdirat"}, Makes::Folder, {{NewName, "plain"}}},
      {{"open", "openat"}, Makes::File, {{NewName, "plain/file"}}},
      {{"link", "linkat"}, Makes::Nothing, {{Source, "plain/file"}, {NewName, "plain/second"}}},
      {{"rename", "renameat", "renameat2"},
       Makes::Nothing,
       {{Source, "plain/second"}, {NewName, "plain/renamed"}}},
      {{"symlink", "symlinkat"}, Makes::Link, {{NewName, "plain/link"}}},
      {{"unlink", "unlinkat"}, Makes::Nothing, {{Removes, "plain/link"}}},
      {{"mkdir", "mkdirat"}, Makes::Folder, {{NewName, "plain/sub"}}},
      {{"rmdir", "unlinkat"}, Makes::Nothing, {{Removes, "plain/sub"}}},
      {{"open", "openat"}, Makes::Nothing, {{Changes, "plain/file"}}},
      {{"creat"}, Makes::File, {{NewName, "plain/created"}}},
      {{"creat"}, Makes::Nothing, {{Changes, "plain/created"}}},
  };
  const std::vector<TracedCall>& calls = outcome.calls;
  std::string decoded;
  for (const TracedCall& call : calls)
    decoded += "\n  " + Show(call);
  ASSERT_EQ(calls.size(), expected.size()) << "decoded:" << decoded;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const TracedCall& call = calls[i];
    const ExpectedCall& want = expected[i];
    SCOPED_TRACE(Show(call));
    EXPECT_NE(std::find(want.names.begin(), want.names.end(), call.name), want.names.end());
    EXPECT_EQ(call.makes, want.makes);
    EXPECT_TRUE(call.finished);
    if (!want.may_fail) {
      EXPECT_TRUE(call.Succeeded());
    }
    ASSERT_EQ(call.operands.size(), want.operands.size());
    for (std::size_t k = 0; k < want.operands.size(); ++k) {
      const Operand& operand = call.operands[k];
      EXPECT_EQ(operand.role, want.operands[k].role);
      if (want.operands[k].path.empty())
        continue;
      const fs::path path = folder / want.operands[k].path;
      EXPECT_EQ(operand.path, path.string());
      // A path's folder is the one that holds the path's last part.
      if (operand.descriptor < 0) {
        EXPECT_EQ(operand.folder, IdentityOf(path.parent_path()));
      }
    }
  }
  // The files behind the names, whichever way they were named: the file made first is written,
  // synced, given a second name, moved and then loses the second name; the one made later is
  // named through its descriptor both ways; the folder synced is the one that got those names.
  const auto file = [&](std::size_t call, Role role) { return calls[call].With(role)->file; };
  const std::optional<FileIdentity> made = file(1, Changes), fresh = file(8, Changes);
  ASSERT_TRUE(made && fresh);
  EXPECT_NE(made, fresh);
  EXPECT_FALSE(file(0, NewName)) << "nothing stood where it was made";
  EXPECT_EQ(file(2, Syncs), made);
  EXPECT_EQ(file(4, Source), made);
  EXPECT_EQ(file(5, Source), made);
  EXPECT_EQ(file(12, Removes), made);
  EXPECT_EQ(file(9, Source), fresh);
  EXPECT_EQ(file(10, Source), fresh);
  EXPECT_EQ(file(11, Syncs), IdentityOf(folder / "inner"));
  EXPECT_EQ(file(11, Syncs), calls[4].With(NewName)->folder);
  EXPECT_EQ(calls[0].With(NewName)->folder, IdentityOf(folder));
  // An emptied file is the one that stands there.
  EXPECT_EQ(file(23, Changes), file(17, Source));
  EXPECT_EQ(file(25, Changes), IdentityOf(folder / "plain/created"));
}

} // namespace
} // namespace reliability
