#include "rewrite/GameFiles.h"

#include "platform/Path.h"

#include <initializer_list>
#include <string_view>

namespace {

GameFile InFolder(std::initializer_list<std::string_view> folder, const std::string& name) {
  GameFile file;
  file.name = name;
  file.folder = platform::JoinPath(folder);
  file.path = platform::JoinPath({file.folder, name});
  file.temp_path = platform::JoinPath({file.folder, "~" + name});
  return file;
}

} // namespace

GameFiles GameFiles::InGameFolder() {
  return {InFolder({"ctp2_data", "default", "gamedata"}, "civilisation.txt"),
          InFolder({"ctp2_data", "default", "aidata"}, "personalities.txt"),
          InFolder({"ctp2_data", "english", "gamedata"}, "gl_str.txt")};
}
