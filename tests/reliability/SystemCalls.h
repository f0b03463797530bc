#pragma once

// The system calls of a traced child that change files, make, name or remove them, or make
// them durable, decoded at the moment the child makes them: for each descriptor and path,
// which file or folder it named then, by the system's own identity of it. So a test can follow
// one file through all its descriptors and names: what was written to it, when it was synced,
// what it was renamed to, when its other names were removed, and when the folder that received
// it was synced. Paths relative to a folder's descriptor (the *at calls) are resolved through
// /proc/<pid>/fd, as the child's descriptor stood then. Linux only (ptrace, /proc).
//
// Which calls are followed, and what each of their arguments is, is one table in
// SystemCalls.cpp; a call it does not list is not decoded.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace reliability {

// A file or folder as the system knows it, whatever it is called at the moment.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// What a call does with one of its arguments.
enum class Role {
  Changes, // a descriptor (or an open's path) whose file's bytes the call changes
  Syncs,   // a descriptor whose file or folder the call forces to the disk
  Source,  // a path whose file the call gives a new name
  NewName, // a path the call makes an entry at, in the folder that holds it
  Removes, // a path whose entry the call takes out of the folder that holds it
};

// What a call makes at its NewName besides the entry: nothing for a rename or a second name,
// which name a file that is there already.
enum class Makes { Nothing, File, Folder, Link };

struct Operand {
  Role role = Role::Changes;
  int descriptor = -1; // for a descriptor
  // Absolute, as the child saw it: a path joined to the folder it is relative to, or the
  // name /proc gives a descriptor.
  std::string path;
  std::optional<FileIdentity> file;   // what it named when the call began, if anything
  std::optional<FileIdentity> folder; // for a path: the folder holding its last part
};

struct TracedCall {
  long number = -1;
  const char* name = "";
  Makes makes = Makes::Nothing;
  std::vector<Operand> operands;
  std::int64_t result = 0; // as the system returned it: a negative errno on failure
  bool finished = false;   // the child came back from it (a killed child does not)

  bool Succeeded() const { return finished && result >= 0; }
  // The operand of the role, or null; every followed call has at most one of each.
  const Operand* With(Role role) const;
};

// The call the stopped child pid is entering, decoded, when the table follows it. An open is
// followed where it makes a file (a NewName) or empties one that stands there (O_TRUNC: a
// change of the file its path names); any other open makes and changes nothing.
std::optional<TracedCall> DecodeAtEntry(pid_t pid, long number, const std::uint64_t (&args)[6]);

// One line for a call, for failure messages: "renameat2('/a/~x', '/a/x') = 0".
std::string Show(const TracedCall& call);

} // namespace reliability
