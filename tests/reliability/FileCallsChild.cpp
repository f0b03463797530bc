// A program that makes each kind of file call the tracer decodes (SystemCalls.h), in the forms
// relative to a folder's descriptor as well as the plain ones, for the tracer's own test:
//
//   file_calls_child <empty folder>
//
// After the start mark (ChildProcess.h) it makes, in order, the calls SystemCallsTest.cpp
// expects; exit code 1 when one failed that must not.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sched.h>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int failed_at = 0, failed_with = 0;

void Check(bool ok, int step) {
  if (!ok && failed_at == 0) {
    failed_at = step;
    failed_with = errno;
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: file_calls_child <empty folder>\n", stderr);
    return 3;
  }
  const std::string folder = argv[1];
  const int game = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (game < 0)
    return 1;
  sched_yield(); // the start mark

  // A file made through openat2, relative to the folder; written and synced.
  open_how how{};
  how.flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
  how.mode = 0644;
  const int made = static_cast<int>(syscall(SYS_openat2, game, "made", &how, sizeof how));
  Check(made >= 0, 1);
  Check(write(made, "x", 1) == 1, 2);
  Check(fsync(made) == 0, 3);
  // Opening what stands there, with O_CREAT or without, makes nothing.
  const int again = openat(game, "made", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  Check(again >= 0 && close(again) == 0, 4);
  // A folder made relative to the folder, and opened.
  Check(mkdirat(game, "inner", 0755) == 0, 5);
  const int inner = openat(game, "inner", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(inner >= 0, 6);
  // A second name from one folder into the other, then a rename there without replacing.
  Check(linkat(game, "made", inner, "second", 0) == 0, 7);
  Check(renameat2(game, "made", inner, "moved", RENAME_NOREPLACE) == 0, 8);
  Check(symlinkat("moved", inner, "link") == 0, 9);
  // Second names given through a descriptor of the file: with AT_EMPTY_PATH (which may need a
  // privilege, so it may fail) and through /proc.
  const int fresh = openat(inner, "fresh", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  Check(fresh >= 0, 10);
  Check(write(fresh, "y", 1) == 1, 11);
  linkat(fresh, "", inner, "by-descriptor", AT_EMPTY_PATH);
  const std::string proc = "/proc/self/fd/" + std::to_string(fresh);
  Check(linkat(AT_FDCWD, proc.c_str(), inner, "by-proc", AT_SYMLINK_FOLLOW) == 0, 12);
  Check(fsync(inner) == 0, 13);
  // Removals relative to a folder: a file, then a folder.
  Check(unlinkat(inner, "second", 0) == 0, 14);
  Check(mkdirat(game, "gone", 0755) == 0, 15);
  Check(unlinkat(game, "gone", AT_REMOVEDIR) == 0, 16);
  // The plain forms, by paths relative to the working folder.
  Check(chdir(folder.c_str()) == 0, 17);
  Check(mkdir("plain", 0755) == 0, 18);
  const int plain = open("plain/file", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  Check(plain >= 0 && close(plain) == 0, 19);
  Check(link("plain/file", "plain/second") == 0, 20);
  Check(rename("plain/second", "plain/renamed") == 0, 21);
  Check(symlink("file", "plain/link") == 0, 22);
  Check(unlink("plain/link") == 0, 23);
  Check(mkdir("plain/sub", 0755) == 0 && rmdir("plain/sub") == 0, 24);
  // Emptying a file that stands there changes it; creat makes a file, or empties one.
  const int emptied = open("plain/file", O_WRONLY | O_TRUNC | O_CLOEXEC);
  Check(emptied >= 0 && close(emptied) == 0, 25);
  for (int step : {26, 27}) {
    const int created = static_cast<int>(syscall(SYS_creat, "plain/created", 0644));
    Check(created >= 0 && close(created) == 0, step);
  }
  if (failed_at != 0)
    std::fprintf(stderr, "step %d failed: %s\n", failed_at, std::strerror(failed_with));
  return failed_at == 0 ? 0 : 1;
}
