#pragma once

// The languages whose string tables describe personalities in words of their own. A table of
// any other language (Czech, Polish, Chinese, one a mod added) is described in English.
enum class Language { English, German, French, Italian, Spanish };

inline constexpr int LanguageCount = 5;
