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

struct Followed {
  long number;
  const char* name;
  std::vector<Argument> arguments;
};

// The calls followed, and what their arguments are: whatever can write, sync or rename a file
// (the C library picks among them as it likes). A call is followed by adding its row; the
// judges of DiskOrder.h go by the roles alone.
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

Operand Decode(pid_t pid, const Argument& argument, const std::uint64_t (&args)[6]) {
  Operand operand;
  operand.role = argument.role;
  const auto descriptor = [&](int at) {
    return static_cast<int>(static_cast<std::int64_t>(args[at]));
  };
  if (argument.path < 0) {
    operand.descriptor = descriptor(argument.descriptor);
    const std::string proc = ProcOf(pid, "fd/" + std::to_string(operand.descriptor));
    operand.path = LinkText(proc);
    operand.file = IdentityOf(proc, true);
    return operand;
  }
  const std::string given = TextAt(pid, args[argument.path]);
  std::filesystem::path path = given;
  if (path.is_relative()) {
    const bool from_working =
        argument.descriptor < 0 || descriptor(argument.descriptor) == AT_FDCWD;
    const std::string base =
        from_working ? ProcOf(pid, "cwd")
                     : ProcOf(pid, "fd/" + std::to_string(descriptor(argument.descriptor)));
    path = std::filesystem::path(LinkText(base)) / path;
  }
  path = path.lexically_normal();
  operand.path = path.string();
  operand.file = IdentityOf(operand.path, false);
  operand.folder = IdentityOf(path.parent_path().string(), true);
  return operand;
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
    TracedCall call;
    call.number = number;
    call.name = followed.name;
    for (const Argument& argument : followed.arguments)
      call.operands.push_back(Decode(pid, argument, args));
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
