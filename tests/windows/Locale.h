#pragma once

// What the Windows tests need of the Linux locale they run in, said where a test meets its lack.

// Wine names the Linux files in the encoding of the locale; only UTF-8 holds every name.
inline constexpr const char* WineNeedsUtf8 =
    "Wine names the Linux files in the encoding of the locale, and only UTF-8 holds names in "
    "every script: run the Windows tests with LC_ALL=C.UTF-8, as scripts/test-windows and the "
    "windows-release test preset do";
