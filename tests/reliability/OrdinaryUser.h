#pragma once

// For a test that needs an ordinary user, such as one that takes a right away from a file: the
// tests run as root in CI, and root may do what the test expects to be refused.

namespace reliability {

// When this process may write files it has no permission to write (root on POSIX), runs the
// test that is running now again, alone, in a process of its own as the user nobody, with a
// temporary folder nobody may write; fails the test here with the child's output unless the
// child passed it, and returns true: the caller has nothing more to do. Otherwise returns
// false, and the caller goes on as the user it is.
bool RerunAsOrdinaryUser();

} // namespace reliability
