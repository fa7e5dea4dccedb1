// Printer data: values under the printer's keys.
#include "spoolint.h"
#include "../state/state.h"

using namespace pdspool;

namespace pdspool {

namespace {

// Matches key names without regard to case. With create set, a missing key is appended empty. That
// push_back can move the vector's storage, so pointers to this printer's other keys must not be
// kept across a creating call.
DataKey *FindDataKey(Printer &p, const std::u16string &key, bool create)
{
    for (auto &k : p.data)
        if (Same(k.name, key)) return &k;
    if (!create) return nullptr;
    p.data.push_back(DataKey{key, {}});
    return &p.data.back();
}

// The result points into k.values and holds only until a value is added to or erased from that
// key.
DataValue *FindDataValue(DataKey &k, const std::u16string &name)
{
    for (auto &v : k.values)
        if (Same(v.name, name)) return &v;
    return nullptr;
}

}  // namespace

// A missing key and a missing value give the same ERROR_FILE_NOT_FOUND, and then neither *pType
// nor *pcbNeeded is written. pcbNeeded is dereferenced unchecked, so the caller must pass a valid
// pointer.
DWORD ReadData(Printer &p, const std::u16string &key, const std::u16string &value, LPDWORD pType, LPBYTE pData,
               DWORD nSize, LPDWORD pcbNeeded)
{
    DataKey *k = FindDataKey(p, key, false);
    DataValue *v = k ? FindDataValue(*k, value) : nullptr;
    if (!v) return ERROR_FILE_NOT_FOUND;
    DWORD size = (DWORD)v->data.size();
    // Type and size are set before the buffer is judged, so a caller whose buffer is too small
    // still learns both.
    if (pType) *pType = v->type;
    *pcbNeeded = size;
    // Nothing is copied in part: a 10-byte value read with nSize 4 sets *pcbNeeded to 10 and
    // leaves pData alone. An empty value succeeds even with a null pData.
    if (nSize < size || (size && !pData)) return ERROR_MORE_DATA;
    if (size) memcpy(pData, v->data.data(), size);
    return ERROR_SUCCESS;
}

DWORD WriteData(Printer &p, const std::u16string &key, const std::u16string &value, DWORD type, const BYTE *data,
                DWORD cb, bool save)
{
    // Looked up without creating, so a failed save does not leave an empty new key behind.
    DataKey *k = FindDataKey(p, key, false);
    DataValue *v = k ? FindDataValue(*k, value) : nullptr;
    std::vector<BYTE> bytes(data, data + cb);
    if (save) {
        // An existing entry is saved under its stored spelling, so writing "MODEL" over "Model"
        // reaches the store as "Model".
        DWORD e = pdstate::PutData(p.FullName(), k ? k->name : key, v ? v->name : value, type, bytes);
        if (e != ERROR_SUCCESS) return e;
    }
    // Growing p.data here cannot leave v stale: when k was null, v is null too.
    if (!k) k = FindDataKey(p, key, true);
    if (!v) {
        k->values.push_back(DataValue{value, type, {}});
        v = &k->values.back();
    }
    v->type = type;
    v->data = std::move(bytes);
    return ERROR_SUCCESS;
}

}  // namespace pdspool

// The Ex functions refuse a null or empty key name; the plain ones below pass kDriverData instead.
// Errors are returned as the result, not as FALSE with a last error.
PDAPI DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                     LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded)
{
    if (!pcbNeeded) return ERROR_INVALID_PARAMETER;
    if (!pKeyName || !*pKeyName) return ERROR_INVALID_PARAMETER;
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return ERROR_INVALID_HANDLE;
    return ReadData(*ph->printer, pKeyName, pdk::WStr(pValueName), pType, pData, nSize, pcbNeeded);
}

PDAPI DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                   LPDWORD pcbNeeded)
{
    // No lock is taken here because the Ex call takes it, and std::mutex must not be locked twice
    // by one thread.
    return GetPrinterDataExW(hPrinter, kDriverData, pValueName, pType, pData, nSize, pcbNeeded);
}

PDAPI DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                     LPBYTE pData, DWORD cbData)
{
    if (!pKeyName || !*pKeyName) return ERROR_INVALID_PARAMETER;
    // A null pointer is accepted only with a zero count, which stores an empty value.
    if (!pData && cbData) return ERROR_INVALID_PARAMETER;
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return ERROR_INVALID_HANDLE;
    // Judged by the access granted when the handle was opened, not by the printer's present
    // adminAllowed.
    if (!IsAdmin(*ph)) return ERROR_ACCESS_DENIED;
    return WriteData(*ph->printer, pKeyName, pdk::WStr(pValueName), Type, pData, cbData);
}

PDAPI DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData)
{
    return SetPrinterDataExW(hPrinter, kDriverData, pValueName, Type, pData, cbData);
}

// Walks the values of kDriverData by position. Deleting a value shifts the later ones down by one,
// so a caller that deletes while it enumerates must ask for the same index again.
PDAPI DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                                    LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData,
                                    LPDWORD pcbData)
{
    if (!pcbValueName || !pcbData) return ERROR_INVALID_PARAMETER;
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return ERROR_INVALID_HANDLE;
    DataKey *k = FindDataKey(*ph->printer, kDriverData, false);
    size_t count = k ? k->values.size() : 0;
    // Both sizes zero means a size query, and dwIndex is then ignored.
    if (cbValueName == 0 && cbData == 0) {
        // Size query: the largest name and data over all values.
        if (!count) return ERROR_NO_MORE_ITEMS;
        // The two maxima may come from different values: "A" with 4 bytes and "Model" with 2 give
        // 12 bytes for the name (6 characters with the terminator, 2 bytes each) and 4 for the
        // data.
        DWORD maxName = 0, maxData = 0;
        for (auto &v : k->values) {
            DWORD n = (DWORD)((v.name.size() + 1) * sizeof(WCHAR));
            if (n > maxName) maxName = n;
            if (v.data.size() > maxData) maxData = (DWORD)v.data.size();
        }
        *pcbValueName = maxName;
        *pcbData = maxData;
        return ERROR_SUCCESS;
    }
    if (dwIndex >= count) return ERROR_NO_MORE_ITEMS;
    const DataValue &v = k->values[dwIndex];
    DWORD needName = (DWORD)((v.name.size() + 1) * sizeof(WCHAR));
    DWORD needData = (DWORD)v.data.size();
    *pcbValueName = needName;
    *pcbData = needData;
    // Name and data must both fit before either is copied; both needed sizes have already been
    // reported.
    if (cbValueName < needName || cbData < needData || !pValueName || (needData && !pData)) return ERROR_MORE_DATA;
    memcpy(pValueName, v.name.c_str(), needName);
    if (needData) memcpy(pData, v.data.data(), needData);
    if (pType) *pType = v.type;
    return ERROR_SUCCESS;
}

PDAPI DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName)
{
    if (!pKeyName || !*pKeyName) return ERROR_INVALID_PARAMETER;
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return ERROR_INVALID_HANDLE;
    if (!IsAdmin(*ph)) return ERROR_ACCESS_DENIED;
    DataKey *k = FindDataKey(*ph->printer, pKeyName, false);
    if (!k) return ERROR_FILE_NOT_FOUND;
    std::u16string name = pdk::WStr(pValueName);
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (Same(it->name, name)) {
            // The stored copy goes first, so when the store refuses, the value also stays in
            // memory.
            DWORD e = pdstate::DeleteData(ph->printer->FullName(), k->name, it->name);
            if (e != ERROR_SUCCESS) return e;
            // The erase invalidates the iterator, so the loop is left at once. The key itself
            // stays, even with no values left.
            k->values.erase(it);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

PDAPI DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName)
{
    return DeletePrinterDataExW(hPrinter, kDriverData, pValueName);
}
