#pragma once

// A system that cannot rename without replacing, for the tests of what the file services do
// there: from the call on, in this process and every program it starts, the system refuses
// renameat2 with RENAME_NOREPLACE with code, as a file system that cannot refuse to replace
// does (EINVAL); with ENOSYS it refuses every renameat2, as a kernel older than the call (the
// C library's renameat2 then says EINVAL too).
// Linux only (a seccomp filter). It cannot be taken back, so call it in a process of its own;
// it makes system calls only, so a child may call it between fork and exec. False when the
// system would not take the filter.

namespace reliability {

bool RefuseRenamingWithoutReplacing(int code);

// A file system without second names for files as well (FAT or exFAT in user space): from the
// call on, link and linkat are refused with code (EPERM, as vfat says). The same rules as above.
bool RefuseHardLinks(int code);

// A system that will not open beneath a folder: from the call on, openat2 is refused with code,
// as a kernel older than the call (ENOSYS) or a container's filter (EPERM) does. The same rules
// as above.
bool RefuseOpeningBeneath(int code);

} // namespace reliability
