#include "rewrite/Installation.h"

#include "platform/File.h"
#include "platform/Folder.h"
#include "platform/Path.h"
#include "rewrite/Backup.h"
#include "rewrite/TempFile.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace {

using platform::JoinPath;

// Where file stands, and its new and old versions beside it.
void Place(GameFile& file, const std::string& folder, const std::string& name) {
  file.name = name;
  file.folder = folder;
  file.path = JoinPath({folder, name});
  file.temp_path = TempPathIn(folder, name);
  std::string old = "~old-";
  old += name;
  file.old_path = JoinPath({folder, old});
}

// A file that is a link to a file inside the game folder is replaced where the link leads, and
// the link stays; the boxes still name it as the game does.
GameFile Followed(GameFile file) {
  const std::string target = platform::LinkedFileInside(file.path);
  if (target != file.path)
    Place(file, platform::FolderOf(target), std::string(platform::NameOf(target)));
  return file;
}

GameFile InFolder(std::initializer_list<std::string_view> folder, const std::string& name,
                  Holds holds) {
  GameFile file;
  file.holds = holds;
  Place(file, JoinPath(folder), name);
  file.shown = name;
  for (std::string_view part : folder)
    (file.ordered += part) += '/';
  file.ordered += name;
  return Followed(file);
}

// The game's own language folders, in whatever case a copy of the game spells them; any other
// folder, english among them, is written to in English.
Language LanguageOfFolder(std::string_view name) {
  static constexpr struct {
    std::string_view folder;
    Language language;
  } Known[] = {{"german", Language::German},
               {"french", Language::French},
               {"italian", Language::Italian},
               {"spanish", Language::Spanish}};
  for (const auto& known : Known)
    if (platform::SameNameIgnoringCase(name, known.folder))
      return known.language;
  return Language::English;
}

// folder ends in the table's language folder and "gamedata".
GameFile Table(std::initializer_list<std::string_view> folder) {
  GameFile table = InFolder(folder, "gl_str.txt", Holds::Descriptions);
  // Every table is a gl_str.txt; one that is a link by the path the game reads it by.
  table.shown = JoinPath({JoinPath(folder), "gl_str.txt"});
  table.language = LanguageOfFolder(*(folder.end() - 2));
  return table;
}

// The same file reached through another path is taken once, where it is met first: another
// case of its name where case does not count, a link to its folder, a link to the file itself.
// All of them show the new version once the first path has it. A second hard link in another
// folder would go on showing the old one, so it is taken as a file of its own.
class Taken {
public:
  bool Add(const GameFile& file) {
    const auto identity = platform::IdentityOf(file.path);
    const auto folder = platform::IdentityOf(file.folder);
    if (!identity || !folder)
      return true;
    for (const Seen& seen : seen_) {
      if (seen.file == *identity && (seen.folder == *folder || platform::IsLink(file.path)))
        return false;
    }
    seen_.push_back({*identity, *folder});
    return true;
  }

private:
  struct Seen {
    platform::FileIdentity file;
    platform::FileIdentity folder;
  };
  std::vector<Seen> seen_;
};

} // namespace

Installation Installation::Main() {
  Installation installation;
  installation.civilisation =
      InFolder({"ctp2_data", "default", "gamedata"}, "civilisation.txt", Holds::Leaders);
  installation.personalities =
      InFolder({"ctp2_data", "default", "aidata"}, "personalities.txt", Holds::Personalities);
  installation.english = Table({"ctp2_data", "english", "gamedata"});
  installation.strategies =
      InFolder({"ctp2_data", "default", "aidata"}, "strategies.txt", Holds::Strategies);
  installation.strategies.shown = installation.strategies.path;
  return installation;
}

Stop FindTables(Installation& installation) {
  std::vector<GameFile> tables;
  std::vector<std::string> names;
  platform::FileError error;
  const auto list = [&](const std::string& folder) {
    return platform::ListFolders(folder, &names, &error);
  };

  if (!list("ctp2_data"))
    return messages::NothingChanged(error);
  for (const std::string& language : std::vector<std::string>(names)) {
    GameFile table = Table({"ctp2_data", language, "gamedata"});
    if (language != "english" && platform::FileExists(table.path))
      tables.push_back(table);
  }

  // These are taken before the scenarios' tables: a table that a scenario reaches through a
  // link to one of them is the main game's, under the path whose folder names its language.
  const auto main_tables = static_cast<std::ptrdiff_t>(tables.size());

  // Every scenario folder, in the order of their paths, which is the order they are judged in.
  if (!list("Scenarios"))
    return messages::NothingChanged(error);
  struct Scenario {
    std::string ordered, name, folder;
    bool operator<(const Scenario& other) const { return ordered < other.ordered; }
  };
  std::vector<Scenario> scenarios;
  for (const std::string& scenario : std::vector<std::string>(names)) {
    if (!list(JoinPath({"Scenarios", scenario})))
      return messages::NothingChanged(error);
    for (const std::string& folder : names)
      scenarios.push_back({"Scenarios/" + scenario + "/" + folder, scenario, folder});
  }
  std::sort(scenarios.begin(), scenarios.end());

  for (const Scenario& scenario : scenarios) {
    const std::string root = JoinPath({"Scenarios", scenario.name, scenario.folder});
    if (platform::FileExists(JoinPath({root, "default", "aidata", "personalities.txt"}))) {
      // It plays with its own personalities, and, unless it has one, the main civilisation.
      if (!platform::FileExists(JoinPath({root, "default", "gamedata", "civilisation.txt"})))
        return messages::Refused(messages::Refusal::ScenarioWithoutCivilisation,
                                 {0,
                                  "",
                                  root,
                                  {},
                                  JoinPath({root, "default", "gamedata"}),
                                  KeptCopyOf(installation.civilisation.path).empty()
                                      ? ""
                                      : CopyPathOf(installation.civilisation.folder),
                                  JoinPath({"Scenarios", scenario.name})});
      continue;
    }
    GameFile strategies =
        InFolder({"Scenarios", scenario.name, scenario.folder, "default", "aidata"},
                 "strategies.txt", Holds::Strategies);
    if (platform::FileExists(strategies.path)) {
      strategies.shown = strategies.path;
      installation.scenario_strategies.push_back({root, strategies});
    }
    if (!list(root))
      return messages::NothingChanged(error);
    for (const std::string& language : names) {
      GameFile table = Table({"Scenarios", scenario.name, scenario.folder, language, "gamedata"});
      if (platform::FileExists(table.path))
        tables.push_back(table);
    }
  }

  const auto by_path = [](const GameFile& a, const GameFile& b) { return a.ordered < b.ordered; };
  std::sort(tables.begin(), tables.begin() + main_tables, by_path);
  std::sort(tables.begin() + main_tables, tables.end(), by_path);
  Taken taken;
  for (const GameFile* file :
       {&installation.civilisation, &installation.personalities, &installation.english})
    taken.Add(*file);
  for (const GameFile& table : tables) {
    if (taken.Add(table))
      installation.tables.push_back(table);
  }
  std::sort(installation.tables.begin(), installation.tables.end(), by_path);
  return std::nullopt;
}
