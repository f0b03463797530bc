#include "LongestBoxes.h"

#include "platform/Path.h"
#include "platform/System.h"
#include "rewrite/RunMessages.h"

namespace {

using platform::JoinPath;

// Thirty string tables: five languages in each of six scenarios with long names, as a large
// installation with many scenarios has them.
std::vector<std::string> Tables(const std::string& name) {
  std::vector<std::string> tables;
  for (const char* scenario :
       {"AGE_OF_DISCOVERY_EXTENDED", "ANCIENT_MEDITERRANEAN_WARS", "RENAISSANCE_EUROPE_GRAND",
        "AMERICAN_COLONIES_FRONTIER", "FAR_EAST_DYNASTIES_SAGA", "WORLD_WAR_MODERN_TIMES"}) {
    for (const char* language : {"english", "german", "french", "italian", "spanish"})
      tables.push_back(JoinPath({"Scenarios", scenario, "scen0000", language, "gamedata", name}));
  }
  return tables;
}

std::vector<std::string> Strategies() {
  std::vector<std::string> names;
  for (const char* kind : {"SCIENTIST", "MILITARIST", "ECONOMIC", "DIPLOMATIC", "EXPANSIONIST"})
    for (const char* stage : {"OPENING", "EARLY_GAME", "MIDDLE_GAME", "LATE_GAME", "ISLAND_START",
                              "CONTINENT_START", "UNDER_SIEGE", "AT_WAR"})
      names.push_back(std::string("STRATEGY_") + kind + "_" + stage);
  return names;
}

platform::FileError Refused(platform::FileOp op, std::string path, std::string target = {}) {
  platform::FileError error;
  error.operation = op;
  error.path = std::move(path);
  error.target = std::move(target);
  error.reason = "Permission denied";
  error.cause = platform::Cause::NoRights;
  return error;
}

// Each table and its folder in the way, the causes taking turns among those the system has.
std::vector<InTheWay> InTheWayOfEveryCause(const std::vector<std::string>& tables) {
  const bool windows = platform::ThisSystem == platform::System::Windows;
  const std::vector<Blocking> causes =
      windows ? std::vector<Blocking>{Blocking::MarkedReadOnly, Blocking::ReadOnlyDisk}
              : std::vector<Blocking>{Blocking::NotWritable, Blocking::AnotherUsers,
                                      Blocking::ReadOnlyDisk};
  std::vector<InTheWay> found;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    for (const bool folder : {false, true}) {
      const Blocking cause = causes[(2 * i + folder) % causes.size()];
      const std::string owner = cause != Blocking::AnotherUsers ? ""
                                : i % 2 == 0                    ? "administrator-of-the-machine"
                                                                : "another-player-of-the-house";
      found.push_back({folder ? platform::FolderOf(tables[i]) : tables[i], folder, cause, owner,
                       "Permission denied", ""});
    }
  }
  return found;
}

} // namespace

std::vector<LongBox> LongestBoxes() {
  // The main files and nine tables replaced, the rename of the tenth refused, and putting back
  // the ninth refused too.
  const std::vector<std::string> tables = Tables("gl_str.txt");
  const std::vector<std::string> temps = Tables("~gl_str.txt");
  const std::vector<std::string> olds = Tables("~old-gl_str.txt");
  constexpr std::size_t Failed = 9;
  const std::vector<std::string> replaced = {tables[Failed - 1]};
  std::vector<std::string> not_replaced = {
      "civilisation.txt", "personalities.txt",
      JoinPath({"ctp2_data", "english", "gamedata", "gl_str.txt"})};
  not_replaced.insert(not_replaced.end(), tables.begin(), tables.begin() + Failed - 1);
  not_replaced.insert(not_replaced.end(), tables.begin() + Failed, tables.end());
  const std::vector<std::string> kept_new(temps.begin() + Failed, temps.end());

  const std::string scenario = JoinPath({"Scenarios", "ANCIENT_MEDITERRANEAN_WARS", "scen0000"});
  const std::string civilisation =
      JoinPath({"ctp2_data", "default", "gamedata", "civilisation.txt"});
  const std::string strategies = JoinPath({"ctp2_data", "default", "aidata", "strategies.txt"});
  // The run shows a line of the file cut short after 120 characters; one long word is the
  // hardest to wrap.
  const std::string line = "CIV_PERSONALITY_MALE" + std::string(100, 'X') + "...";
  // A folder name that is not ASCII, in UTF-8 as the program holds every name.
  const std::string fuer = "f\xC3\xBCr";
  const std::string far_away =
      JoinPath({"C:", "Users", "A Player With A Long Name", "Downloads",
                "Spiele " + fuer + " Strategen", "Call To Power II Gold Edition Installer"});
  return {
      {"a replace refused among thirty tables, and putting back refused too",
       messages::PutBackFailed(
           Refused(platform::FileOp::Rename, temps[Failed], tables[Failed]),
           Refused(platform::FileOp::Rename, olds[Failed - 1], tables[Failed - 1]), replaced,
           not_replaced, {olds[Failed - 1]}, kept_new)},
      {"forty strategies lacking",
       messages::Refused(messages::Refusal::MissingStrategies,
                         {0, "", strategies, Strategies(), strategies, "", ""})},
      {"forty strategies lacking in a scenario",
       messages::Refused(messages::Refusal::ScenarioMissingStrategies,
                         {0, "", scenario, Strategies(), "", "", platform::FolderOf(scenario)})},
      {"a value not in quotes on a long line",
       messages::Refused(
           messages::Refusal::UnquotedValue,
           {123456, line, "", {}, civilisation, JoinPath({"quilmarch-backup", civilisation}), ""})},
      {"a scenario without civilisation data",
       messages::Refused(messages::Refusal::ScenarioWithoutCivilisation,
                         {0,
                          "",
                          scenario,
                          {},
                          JoinPath({scenario, "default", "gamedata"}),
                          JoinPath({"quilmarch-backup", "ctp2_data", "default", "gamedata"}),
                          platform::FolderOf(scenario)})},
      {"a folder that refused, and a temporary file left",
       messages::NothingChanged(Refused(platform::FileOp::Create, temps.back())) +
           messages::LeftBehind(Refused(platform::FileOp::Delete, temps.front()))},
      {"started far from the game", messages::NotFound("civilisation.txt") +
                                        messages::WhereToFind(far_away, false, civilisation, "")},
      {"root's run at a table linked out of the game folder",
       messages::LeadsOut({tables[Failed], "/media/a-player-with-a-long-name/Spiele " + fuer +
                                               " Strategen/" + tables[Failed]})},
      {"thirty tables and their folders in the way, of every cause the system has",
       messages::InTheWayBox(InTheWayOfEveryCause(tables), {far_away, "a-player-with-a-long-name",
                                                             false})},
  };
}
