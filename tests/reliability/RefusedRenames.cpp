/*
 * Builds small seccomp programs that make chosen system calls fail with the caller's error code,
 * and hands them to the kernel. Each filter checks the architecture first, then the call number,
 * and lets through whatever it does not name. Filters add up: when several are installed, the
 * kernel runs them all and an error result outranks an allow.
 */
#include "RefusedRenames.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace reliability {
namespace {

#if defined(__x86_64__)
constexpr unsigned ThisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned ThisArchitecture = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr unsigned ThisArchitecture = AUDIT_ARCH_I386;
#else
#error "the architecture of the filter's system calls is not known here"
#endif

// The low half of renameat2's flags, where RENAME_NOREPLACE is: argument words are 64 bits,
// and on a little-endian machine the low half comes first.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
// The flags are renameat2's fifth argument, index 4: args starts at byte 16, so the word is at 16
// + 4 * 8 = 48.
constexpr unsigned FlagsWord = offsetof(seccomp_data, args) + 4 * sizeof(std::uint64_t);

// The kernel copies the program, so the callers' arrays may live on their stacks. If the second
// prctl fails, the first still holds: no-new-privileges cannot be unset.
bool Install(sock_filter* filter, std::size_t length) {
  const sock_fprog program{static_cast<unsigned short>(length), filter};
  // Without new privileges any user may filter its own calls.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

bool RefuseRenamingWithoutReplacing(int code) {
  // The error travels in the low 16 bits of the return value: EINVAL (22) gives 0x00050016. The
  // mask keeps a larger code from spilling into the action bits.
  const unsigned refuse = SECCOMP_RET_ERRNO | (static_cast<unsigned>(code) & SECCOMP_RET_DATA);
  const bool every = code == ENOSYS;
  // Jump offsets count from the next instruction, true branch first, so adding or removing a line
  // means recounting the jumps across it. The flags are loaded last, since each load overwrites
  // the accumulator that held the call number.
  sock_filter filter[] = {
      // Calls of another architecture's numbering (a 32-bit program, say) are not ours to judge.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ThisArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, FlagsWord),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_NOREPLACE, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, refuse),
      // Without the flag: refused too where the call itself is missing.
      BPF_STMT(BPF_RET | BPF_K, every ? refuse : SECCOMP_RET_ALLOW),
  };
  return Install(filter, sizeof filter / sizeof filter[0]);
}

bool RefuseHardLinks(int code) {
  const unsigned refuse = SECCOMP_RET_ERRNO | (static_cast<unsigned>(code) & SECCOMP_RET_DATA);
  // Both matches land on the final refuse: from index 4, 4 + 1 + 2 = 7; from index 5, 5 + 1 + 1 =
  // 7. Architectures without SYS_link test linkat in its place, which keeps these offsets the
  // same.
  sock_filter filter[] = {
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ThisArchitecture, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#if defined(SYS_link)
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_link, 2, 0),
#else
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 2, 0),
#endif
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_STMT(BPF_RET | BPF_K, refuse),
  };
  return Install(filter, sizeof filter / sizeof filter[0]);
}

bool RefuseOpeningBeneath(int code) {
  const unsigned refuse = SECCOMP_RET_ERRNO | (static_cast<unsigned>(code) & SECCOMP_RET_DATA);
  // Here a match falls through to refuse and a mismatch skips one, to allow. Plain open and openat
  // are untouched.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ThisArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, refuse),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  return Install(filter, sizeof filter / sizeof filter[0]);
}

} // namespace reliability
