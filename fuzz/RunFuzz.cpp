// The whole run on random civilisation.txt, personalities.txt and gl_str.txt contents, against
// the whole-file model of the run's tests.
//
// An input is four bytes of seed, then the three files' contents separated by "@@@@" (missing
// parts are empty files). The run must never crash or trip a sanitizer. When the model
// completes, the run must close the window without a word and leave exactly the model's three
// files; when the model refuses, the run must show one error box and change nothing. Either
// way no file but the three data files may be left in their folders.

#include "RunModel.h"
#include "rewrite/Run.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const Paths[] = {"ctp2_data/default/gamedata/civilisation.txt",
                             "ctp2_data/default/aidata/personalities.txt",
                             "ctp2_data/english/gamedata/gl_str.txt"};
const char* const Folders[] = {"ctp2_data/default/gamedata", "ctp2_data/default/aidata",
                               "ctp2_data/english/gamedata"};
const char* const Names[] = {"civilisation.txt", "personalities.txt", "gl_str.txt"};

std::string game_folder;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "run_fuzz: %s\n", what.c_str());
  std::abort();
}

void WriteFile(const char* path, const std::string& bytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr)
    Fail(std::string("cannot write ") + path);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string ReadFile(const char* path) {
  std::string bytes;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr)
    Fail(std::string("a data file is missing: ") + path);
  char block[65536];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
    bytes.append(block, got);
  std::fclose(file);
  return bytes;
}

// Anything in a data folder that is not a data file: a temporary file left behind.
void ExpectNothingElse() {
  for (int i = 0; i < 3; ++i) {
    DIR* folder = opendir(Folders[i]);
    if (folder == nullptr)
      Fail(std::string("a data folder is gone: ") + Folders[i]);
    while (dirent* entry = readdir(folder)) {
      std::string name = entry->d_name;
      if (name != "." && name != ".." && name != Names[i])
        Fail("left behind: " + std::string(Folders[i]) + "/" + name);
    }
    closedir(folder);
  }
}

void RemoveGame() {
  for (int i = 0; i < 3; ++i)
    unlink(Paths[i]);
  for (const char* folder : {"ctp2_data/english/gamedata", "ctp2_data/english",
                             "ctp2_data/default/gamedata", "ctp2_data/default/aidata",
                             "ctp2_data/default", "ctp2_data"})
    rmdir(folder);
  if (chdir("/") == 0)
    rmdir(game_folder.c_str());
}

class RecordingHost : public RunHost {
public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ErrorBox(const std::string& text, const std::string& caption) override {
    errors.push_back(caption + ": " + text);
  }
  void CloseMainWindow() override { closed = true; }

  std::vector<std::string> messages;
  std::vector<std::string> errors;
  bool closed = false;
};

std::string Describe(const RecordingHost& host) {
  std::string text = host.closed ? "closed" : "not closed";
  for (const std::string& error : host.errors)
    text += "; error box " + error;
  for (const std::string& message : host.messages)
    text += "; message " + message;
  return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = std::getenv("TMPDIR");
  game_folder = std::string(base && *base ? base : "/tmp") + "/quilmarch-run-fuzz.XXXXXX";
  if (mkdtemp(game_folder.data()) == nullptr || chdir(game_folder.c_str()) != 0)
    Fail("cannot make the game folder");
  for (const char* folder : {"ctp2_data", "ctp2_data/default", "ctp2_data/default/gamedata",
                             "ctp2_data/default/aidata", "ctp2_data/english",
                             "ctp2_data/english/gamedata"})
    mkdir(folder, 0755);
  std::atexit(RemoveGame);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint32_t seed = 0;
  std::size_t at = 0;
  for (; at < 4 && at < size; ++at)
    seed = seed << 8 | data[at];
  const std::string_view rest(reinterpret_cast<const char*>(data) + at, size - at);

  run_model::Game old;
  std::string* parts[] = {&old.civilisation, &old.personalities, &old.descriptions};
  std::size_t from = 0;
  for (int i = 0; i < 3 && from <= rest.size(); ++i) {
    const std::size_t end = i < 2 ? rest.find("@@@@", from) : std::string_view::npos;
    *parts[i] = std::string(rest.substr(from, end == std::string_view::npos ? end : end - from));
    from = end == std::string_view::npos ? rest.size() + 1 : end + 4;
  }
  for (int i = 0; i < 3; ++i)
    WriteFile(Paths[i], *parts[i]);

  const run_model::Result expected = run_model::Model(old, seed);
  RecordingHost host;
  RandomizationRun(host, seed);

  const run_model::Game now{ReadFile(Paths[0]), ReadFile(Paths[1]), ReadFile(Paths[2])};
  ExpectNothingElse();
  if (expected.outcome == run_model::Outcome::Completed) {
    if (!host.closed || !host.errors.empty() || !host.messages.empty())
      Fail("the model completes, the run showed: " + Describe(host));
    if (now.civilisation != expected.files.civilisation)
      Fail("civilisation.txt differs from the model");
    if (now.personalities != expected.files.personalities)
      Fail("personalities.txt differs from the model");
    if (now.descriptions != expected.files.descriptions)
      Fail("gl_str.txt differs from the model");
  } else {
    if (host.closed || host.errors.size() != 1 || host.errors[0].rfind("Error: ", 0) != 0)
      Fail("the model refuses, the run showed: " + Describe(host));
    if (!(now == old))
      Fail("a refused run changed a data file");
  }
  return 0;
}
