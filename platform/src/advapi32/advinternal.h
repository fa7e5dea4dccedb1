// Internal interfaces of the advapi32 part of the platform, shared with the
// spooler (printer keys) and the registry (the current user's hive).
#pragma once
#include <windows.h>
#include <string>

namespace pdadv {

// The current user's string SID ("S-1-5-21-...") and name.
std::u16string CurrentUserSid();
std::u16string CurrentUserName();

// Creates a key (and the keys above it) below a predefined key, ignoring
// access rights; used by the spooler to lay out printer keys.
void RegEnsureKey(HKEY root, const std::u16string &path);

}  // namespace pdadv

