#include "SystemCalls.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace reliability {
namespace {

// Where one operand of a followed call is among its arguments.
struct Argument {
  Role role;
  int descriptor = -1; // the argument that is a descriptor, or a path's folder; -1: none
  int path = -1;       // the argument that points at a path; -1: none
};
Argument Descriptor(Role role, int at) {
  return {role, at, -1};
}
Argument Path(Role role, int at) {
  return {role, -1, at};
}
// A path relative to the folder descriptor before it (AT_FDCWD: the working folder).
Argument PathAt(Role role, int folder, int at) {
  return {role, folder, at};
}

// How a call's flags decide what it does, where they do.
enum class Flags {
  None,
  OpenFlags, // open's flags at the argument: it makes a file only with O_CREAT
  OpenHow,   // openat2's struct open_how at the argument: its flags, as OpenFlags
  LinkFlags, // linkat's flags at the argument: AT_EMPTY_PATH, AT_SYMLINK_FOLLOW
};

struct Followed {
  long number;
  const char* name;
  std::vector<Argument> arguments;
  Makes makes = Makes::Nothing;
  Flags flags = Flags::None;
  int flags_at = -1; // the argument the flags are in
};

// The calls followed, and what their arguments are: whatever can write, sync, make, name or
// remove a file or folder (the C library picks among them as it likes, and so may the run). A
// call is followed by adding its row; the judges of DiskOrder.h go by the roles alone.
const std::vector<Followed>& Table() {
  static const std::vector<Followed> table = {
      {SYS_write, "write", {Descriptor(Role::Changes, 0)}},
      {SYS_pwrite64, "pwrite64", {Descriptor(Role::Changes, 0)}},
      {SYS_writev, "writev", {Descriptor(Role::Changes, 0)}},
      {SYS_pwritev, "pwritev", {Descriptor(Role::Changes, 0)}},
      {SYS_pwritev2, "pwritev2", {Descriptor(Role::Changes, 0)}},
      {SYS_ftruncate, "ftruncate", {Descriptor(Role::Changes, 0)}},
      {SYS_fallocate, "fallocate", {Descriptor(Role::Changes, 0)}},
      {SYS_copy_file_range, "copy_file_range", {Descriptor(Role::Changes, 2)}},
      {SYS_sendfile, "sendfile", {Descriptor(Role::Changes, 0)}},
      {SYS_splice, "splice", {Descriptor(Role::Changes, 2)}},
      {SYS_fsync, "fsync", {Descriptor(Role::Syncs, 0)}},
      {SYS_fdatasync, "fdatasync", {Descriptor(Role::Syncs, 0)}},
      {SYS_rename, "rename", {Path(Role::Source, 0), Path(Role::NewName, 1)}},
      {SYS_renameat, "renameat", {PathAt(Role::Source, 0, 1), PathAt(Role::NewName, 2, 3)}},
      {SYS_renameat2, "renameat2", {PathAt(Role::Source, 0, 1), PathAt(Role::NewName, 2, 3)}},
      {SYS_link, "link", {Path(Role::Source, 0), Path(Role::NewName, 1)}},
      {SYS_linkat,
       "linkat",
       {PathAt(Role::Source, 0, 1), PathAt(Role::NewName, 2, 3)},
       Makes::Nothing,
       Flags::LinkFlags,
       4},
      {SYS_unlink, "unlink", {Path(Role::Removes, 0)}},
      {SYS_unlinkat, "unlinkat", {PathAt(Role::Removes, 0, 1)}},
      {SYS_rmdir, "rmdir", {Path(Role::Removes, 0)}},
      {SYS_mkdir, "mkdir", {Path(Role::NewName, 0)}, Makes::Folder},
      {SYS_mkdirat, "mkdirat", {PathAt(Role::NewName, 0, 1)}, Makes::Folder},
      {SYS_symlink, "symlink", {Path(Role::NewName, 1)}, Makes::Link},
      {SYS_symlinkat, "symlinkat", {PathAt(Role::NewName, 1, 2)}, Makes::Link},
      // An open's path is a NewName where it makes a file, a change where it empties one.
      {SYS_creat, "creat", {Path(Role::NewName, 0)}, Makes::File},
      {SYS_open, "open", {Path(Role::NewName, 0)}, Makes::File, Flags::OpenFlags, 1},
      {SYS_openat, "openat", {PathAt(Role::NewName, 0, 1)}, Makes::File, Flags::OpenFlags, 2},
      {SYS_openat2, "openat2", {PathAt(Role::NewName, 0, 1)}, Makes::File, Flags::OpenHow, 2},
  };
  return table;
}

std::optional<FileIdentity> IdentityOf(const std::string& path, bool follow) {
  struct stat status;
  if ((follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0)
    return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::string LinkText(const std::string& path) {
  std::error_code failed;
  const std::filesystem::path target = std::filesystem::read_symlink(path, failed);
  return failed ? "" : target.string();
}

// The NUL-terminated text at address in the child, a page at a time: a read that crossed
// into an unmapped page would fail whole.
std::string TextAt(pid_t pid, std::uint64_t address) {
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  std::string text;
  while (text.size() < 4096) {
    char block[4096];
    const std::size_t room = static_cast<std::size_t>(page - address % page);
    iovec local{block, std::min(room, sizeof block)};
    iovec remote{reinterpret_cast<void*>(address), local.iov_len};
    const ssize_t got = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
    if (got <= 0)
      break;
    const std::string_view read(block, static_cast<std::size_t>(got));
    const std::size_t end = read.find('\0');
    text += read.substr(0, end);
    if (end != std::string_view::npos)
      break;
    address += static_cast<std::uint64_t>(got);
  }
  return text;
}

std::string ProcOf(pid_t pid, const std::string& what) {
  return "/proc/" + std::to_string(pid) + "/" + what;
}

// The 64-bit word at address in the child; 0 when it cannot be read.
std::uint64_t WordAt(pid_t pid, std::uint64_t address) {
  std::uint64_t word = 0;
  iovec local{&word, sizeof word};
  iovec remote{reinterpret_cast<void*>(address), sizeof word};
  return ::process_vm_readv(pid, &local, 1, &remote, 1, 0) == sizeof word ? word : 0;
}

// The file a descriptor of the child names, as /proc shows it.
Operand OfDescriptor(pid_t pid, Role role, int descriptor) {
  Operand operand;
  operand.role = role;
  operand.descriptor = descriptor;
  const std::string proc = ProcOf(pid, "fd/" + std::to_string(descriptor));
  operand.path = LinkText(proc);
  operand.file = IdentityOf(proc, true);
  return operand;
}

// How to take a path: follow a link in its last place, or take an empty path for the file of
// the descriptor it is relative to (linkat's AT_SYMLINK_FOLLOW and AT_EMPTY_PATH).
struct Taking {
  bool follow_last = false;
  bool empty_is_descriptor = false;
};

Operand Decode(pid_t pid, const Argument& argument, const std::uint64_t (&args)[6], Taking taking) {
  const auto descriptor = [&](int at) {
    return static_cast<int>(static_cast<std::int64_t>(args[at]));
  };
  if (argument.path < 0)
    return OfDescriptor(pid, argument.role, descriptor(argument.descriptor));
  const std::string given = TextAt(pid, args[argument.path]);
  const bool from_working = argument.descriptor < 0 || descriptor(argument.descriptor) == AT_FDCWD;
  if (given.empty() && taking.empty_is_descriptor && !from_working)
    return OfDescriptor(pid, argument.role, descriptor(argument.descriptor));
  Operand operand;
  operand.role = argument.role;
  // The child's own /proc, not ours.
  const std::string self = "/proc/self/";
  std::filesystem::path path =
      given.starts_with(self) ? ProcOf(pid, given.substr(self.size())) : given;
  if (path.is_relative()) {
    const std::string base =
        from_working ? ProcOf(pid, "cwd")
                     : ProcOf(pid, "fd/" + std::to_string(descriptor(argument.descriptor)));
    path = std::filesystem::path(LinkText(base)) / path;
  }
  path = path.lexically_normal();
  operand.path = path.string();
  operand.file = IdentityOf(operand.path, taking.follow_last);
  operand.folder = IdentityOf(path.parent_path().string(), true);
  return operand;
}

// The flags of an open: those given, or those in its struct open_how.
std::uint64_t OpenFlagsOf(pid_t pid, const Followed& followed, const std::uint64_t (&args)[6]) {
  if (followed.flags == Flags::OpenHow)
    return WordAt(pid, args[followed.flags_at]); // open_how's first member
  return args[followed.flags_at];
}

} // namespace

const Operand* TracedCall::With(Role role) const {
  for (const Operand& operand : operands) {
    if (operand.role == role)
      return &operand;
  }
  return nullptr;
}

std::optional<TracedCall> DecodeAtEntry(pid_t pid, long number, const std::uint64_t (&args)[6]) {
  for (const Followed& followed : Table()) {
    if (followed.number != number)
      continue;
    // An open makes a file where none stands, with O_CREAT; it changes one that stands there,
    // with O_TRUNC; otherwise it makes and changes nothing. creat is an open with both.
    const bool opens = followed.makes == Makes::File;
    const std::uint64_t open_flags =
        followed.flags == Flags::None ? O_CREAT | O_TRUNC : OpenFlagsOf(pid, followed, args);
    Taking taking;
    if (followed.flags == Flags::LinkFlags) {
      const std::uint64_t flags = args[followed.flags_at];
      taking.follow_last = (flags & AT_SYMLINK_FOLLOW) != 0;
      taking.empty_is_descriptor = (flags & AT_EMPTY_PATH) != 0;
    }
    TracedCall call;
    call.number = number;
    call.name = followed.name;
    call.makes = followed.makes;
    for (const Argument& argument : followed.arguments) {
      // Only the source of a second name may be followed or be its descriptor's file.
      call.operands.push_back(
          Decode(pid, argument, args, argument.role == Role::Source ? taking : Taking{}));
    }
    if (opens) {
      Operand& opened = call.operands.front();
      if (!opened.file && (open_flags & O_CREAT) == 0)
        return std::nullopt;
      if (opened.file) {
        if ((open_flags & O_TRUNC) == 0)
          return std::nullopt;
        opened.role = Role::Changes;
        call.makes = Makes::Nothing;
      }
    }
    return call;
  }
  return std::nullopt;
}

std::string Show(const TracedCall& call) {
  std::string text = std::string(call.name) + "(";
  for (std::size_t i = 0; i < call.operands.size(); ++i) {
    const Operand& operand = call.operands[i];
    text += i == 0 ? "" : ", ";
    if (operand.descriptor >= 0)
      text += std::to_string(operand.descriptor) + " ";
    text += "'" + operand.path + "'";
  }
  return text + ")" + (call.finished ? " = " + std::to_string(call.result) : " unfinished");
}

} // namespace reliability
