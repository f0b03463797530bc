// What stands where a file belongs but is none: opened for reading, it is refused at once, never
// waited on and never read, and the refusal names it.

#include "platform/File.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct Standing {
  const char* name;
  // Makes it at path, or gives the path of one that stands elsewhere; "" when it cannot be had.
  std::function<std::string(const std::string& path)> make;
};

void PrintTo(const Standing& row, std::ostream* out) {
  *out << row.name;
}

class NotAFile : public ::testing::TestWithParam<Standing> {};

TEST_P(NotAFile, IsRefusedWhenOpenedForReading) {
  ScratchFolder folder;
  const std::string path = GetParam().make(folder / "civilisation.txt");
  ASSERT_FALSE(path.empty()) << "could not make one";
  platform::FileError error;
  EXPECT_EQ(platform::FileOpen(path, 0, &error), nullptr);
  EXPECT_EQ(error.cause, platform::Cause::NotAFile);
  EXPECT_EQ(error.operation, platform::FileOp::Open);
  EXPECT_EQ(error.Describe(), "Could not open '" + path +
                                  "': it is not a file but a named pipe, a device, a socket or a "
                                  "folder");
}

// A named pipe without a writer would keep a plain open waiting for ever.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NotAFile,
    ::testing::Values(Standing{"NamedPipe",
                               [](const std::string& path) {
                                 return mkfifo(path.c_str(), 0644) == 0 ? path : "";
                               }},
                      Standing{"Device",
                               [](const std::string&) { return std::string("/dev/null"); }},
                      Standing{"Socket",
                               [](const std::string& path) {
                                 const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
                                 sockaddr_un address{};
                                 address.sun_family = AF_UNIX;
                                 path.copy(address.sun_path, sizeof address.sun_path - 1);
                                 const bool made =
                                     listening >= 0 &&
                                     bind(listening, reinterpret_cast<sockaddr*>(&address),
                                          sizeof address) == 0;
                                 if (listening >= 0)
                                   close(listening);
                                 return made ? path : "";
                               }},
                      Standing{"Folder",
                               [](const std::string& path) {
                                 return std::filesystem::create_directory(path) ? path : "";
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotAFile, ARegularFileIsReadWholeAfterTheCheck) {
  ScratchFolder folder;
  const std::string path = folder / "civilisation.txt";
  std::ofstream(path) << "leaders";
  platform::FileError error;
  platform::FileHandle file = platform::FileOpen(path, 0, &error);
  ASSERT_NE(file, nullptr) << error.Describe();
  char bytes[16] = {};
  EXPECT_EQ(file->Read(bytes, sizeof bytes), 7);
  EXPECT_EQ(std::string(bytes), "leaders");
}

} // namespace
