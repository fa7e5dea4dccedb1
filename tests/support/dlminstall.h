// The download manager as an installation leaves it: its App Paths key under
// the 32-bit view of the machine's software key and its program file in
// C:\DLM, and their removal.  `file` is the description's program name
// (empty: DLMANAGR.EXE).
#pragma once

#include <windows.h>

#include <string>

namespace dlminstall {

inline std::u16string Name(const char *file)
{
    std::u16string name;
    if (file && file[0])
        for (const char *p = file; *p; p++)
            name += (char16_t)(unsigned char)*p;
    else
        name = u"DLMANAGR.EXE";
    return name;
}

inline std::u16string Key(const char *file)
{
    return u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + Name(file);
}

// False when the key or the program file could not be made.
inline bool Install(const char *file)
{
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, Key(file).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const std::u16string dir = u"C:\\DLM";
    RegSetValueExW(k, u"Path", 0, REG_SZ, (const BYTE *)dir.c_str(), (DWORD)(dir.size() + 1) * 2);
    RegCloseKey(k);
    CreateDirectoryW(u"C:\\DLM", nullptr);
    HANDLE f = CreateFileW((u"C:\\DLM\\" + Name(file)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(f);
    return true;
}

inline void Remove(const char *file)
{
    DeleteFileW((u"C:\\DLM\\" + Name(file)).c_str());
    RemoveDirectoryW(u"C:\\DLM");
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, Key(file).c_str());
}

}  // namespace dlminstall
