#pragma once

// The attributes a new version of a file takes from the file it replaces.

#include "platform/win32/WindowsApi.h"

namespace platform::win32 {

// Those a player or Windows set that say something about the file; read-only is refused
// before anything is written, and the rest belongs to the file system. None of them:
// FILE_ATTRIBUTE_NORMAL, since the system takes 0 for "leave them as they are" and the new
// file would keep what it was made with.
inline DWORD AttributesToKeep(DWORD of_replaced) {
  constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  return (of_replaced & Kept) != 0 ? of_replaced & Kept : FILE_ATTRIBUTE_NORMAL;
}

} // namespace platform::win32
