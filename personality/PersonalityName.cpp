#include "personality/PersonalityName.h"

#include "personality/TPatternName.h"

namespace {

// The value name, upper-cased, at the start of name; its length, or 0.
std::size_t ValueAt(std::string_view name, const char* value) {
  std::size_t i = 0;
  for (; value[i] != '\0'; ++i) {
    char upper = value[i];
    if (upper >= 'a' && upper <= 'z')
      upper = static_cast<char>(upper - 'a' + 'A');
    if (i >= name.size() || name[i] != upper)
      return 0;
  }
  return i;
}

} // namespace

bool IsPersonalityName(std::string_view name) {
  static const TPatternName table;
  // Within a trait no value name begins another, so the first that fits is the only one.
  for (int trait = 0; trait < TPatternName::TraitCount; ++trait) {
    std::size_t length = 0;
    for (int value = 0; value < ValueCount[trait] && length == 0; ++value)
      length = ValueAt(name, table.ValueName[trait][value]);
    if (length == 0)
      return false;
    name.remove_prefix(length);
  }
  return name.empty();
}
