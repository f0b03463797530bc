#include "personality/TPatternName.h"

TPatternName::TPatternName() {
  TraitLabel[0] = "Exploration: ";
  ValueName[0][0] = "Minimal";
  ValueName[0][1] = "Medium";
  ValueName[0][2] = "Wide";

  TraitLabel[1] = "Expansion: ";
  ValueName[1][0] = "Average";
  ValueName[1][1] = "Maximum";

  TraitLabel[2] = "Discovery: ";
  ValueName[2][0] = "Military";
  ValueName[2][1] = "Diplomatic";
  ValueName[2][2] = "Economic";
  ValueName[2][3] = "Scientist";
  ValueName[2][4] = "Ecotopian";

  TraitLabel[3] = "Conquest: ";
  ValueName[3][0] = "Passive";
  ValueName[3][1] = "Neutral";
  ValueName[3][2] = "Agressive"; // the game's own spelling

  TraitLabel[4] = "Trustworthiness: ";
  ValueName[4][0] = "Lawful";
  ValueName[4][1] = "Neutral";
  ValueName[4][2] = "Chaotic";

  TraitLabel[5] = "Alignment: ";
  ValueName[5][0] = "Good";
  ValueName[5][1] = "Neutral";
  ValueName[5][2] = "Evil";
}
