// Fuzz target: a DEVMODE handed in by an application.  The bytes lie on the
// heap, exactly as many as the application hands in, so the sanitizer build
// sees any read beyond them.  The identity scan runs with that byte count,
// then the record found is validated.  An application that knows the
// checksum can make any record pass, so the record is then given its
// checksum, validated again and read as the driver reads it: the counted
// fields through their bounded accessors, the enciphered passwords and
// middle-server answers deciphered from their fields with their stored
// lengths.
//
// Input: the DEVMODE's bytes.
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "devmode/oemdev.h"
#include "../cipher/cipher_test_util.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const char kPrinterKey[] = "0F1E2D3C4B5A69788796";
const UIENCSETTINGS kSettings[] = {{UIENC_NONE, 0, 0}, {UIENC_AES, 0, 0}, {UIENC_DES, 1, 0}};

void InstallKeys()
{
    static CipherKeysFromSourceTree keys;
}

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Deciphers a stored field of cbField bytes with its stored length, as a
// reader does: the length is bounded by the field, the bytes are copied into
// a buffer of the field's size.
void ReadField(const BYTE *field, UINT cbField, SHORT storedLen, bool aesForm)
{
    UINT len = OEMDevCipherLen(storedLen, cbField);
    Check(len <= cbField);
    for (const UIENCSETTINGS &s : kSettings) {
        std::vector<BYTE> buf(field, field + cbField);
        DWORD n = 0;
        BOOL ok = DecipherUIStringWith(&s, kPrinterKey, aesForm, buf.data(), len, cbField, &n);
        Check(n <= cbField);
        if (!ok)
            for (BYTE b : buf)
                Check(b == 0);
    }
}

void ReadRecord(const OEMDEV *p)
{
    Check(OEMDevSubstRows(p) <= OEMDEV_SUBST_ROWS);
    for (UINT i = 0; i < OEMDEV_SUBST_ROWS + 2; i++)
        Check(OEMDevSubstFamily(p, i) <= OEMDEV_FONT_FAMILIES);
    Check(OEMDevDeviceFonts(p) <= OEMDEV_DEVICE_FONTS);

    ReadField(p->bySecurePrintPass, sizeof(p->bySecurePrintPass), p->nSecurePrintPassLen, false);
    ReadField(p->byExpenseCodePass, sizeof(p->byExpenseCodePass), p->nExpenseCodePassLen, false);
    ReadField(p->byUserPass, sizeof(p->byUserPass), p->nUserPassLen, false);
    ReadField(p->byDepartmentPass, sizeof(p->byDepartmentPass), p->nDepartmentPassLen, false);

    const MSAUTHINPUT &in = p->MSAuthInput;
    UINT items = MsAuthItemsInUse(&in);
    Check(items <= MSAUTH_MAX_ITEMS);
    for (UINT i = 0; i < items; i++) {
        const MSAUTHVALUE &v = in.Item[i].Value;
        switch (in.Item[i].nKind) {
        case MSAUTH_KIND_TEXT: case MSAUTH_KIND_STATIC: case MSAUTH_KIND_TEXTREC: case MSAUTH_KIND_TEXTREC2:
            ReadField(v.Text.byText, sizeof(v.Text.byText), v.Text.nTextLen, true);
            break;
        case MSAUTH_KIND_NUMBER:
        case MSAUTH_KIND_BOOL:
            ReadField(v.Number.byText, sizeof(v.Number.byText), v.Number.nTextLen, true);
            break;
        case MSAUTH_KIND_DATETIME: {
            const MSAUTHDATETIME &d = v.DateTime;
            ReadField(d.byYear, sizeof(d.byYear), d.nYearLen, true);
            for (const MSAUTHNUMTEXT *t : {&d.Month, &d.Day, &d.Hour, &d.Minute, &d.ZoneHours, &d.ZoneMinutes})
                ReadField(t->byText, sizeof(t->byText), t->nTextLen, true);
            break;
        }
        case MSAUTH_KIND_SELECT:
            ReadField(v.Select.byText, sizeof(v.Select.byText), v.Select.nTextLen, true);
            break;
        default:
            break;   // skipped kinds
        }
    }
}

// A driver DEVMODE around the template record, with some enciphered fields.
std::vector<uint8_t> DriverDevMode()
{
    std::vector<uint8_t> bytes(sizeof(OEMDEVMODE), 0);
    OEMDEVMODE *dm = (OEMDEVMODE *)bytes.data();
    dm->dmPublic.dmSpecVersion = DRVDM_SPECVERSION;
    dm->dmPublic.dmSize = DRVDM_PUBLIC_SIZE;
    dm->dmPublic.dmDriverExtra = DRVDM_DRIVER_EXTRA;
    BuildOEMDevTemplate(&dm->oem);
    OEMDEV *p = &dm->oem;
    auto seal = [](BYTE *field, UINT cb, SHORT *len, const char *text, bool aesForm) {
        std::vector<BYTE> buf(cb, 0);
        memcpy(buf.data(), text, strlen(text));
        const UIENCSETTINGS s = {UIENC_NONE, 0, 0};
        DWORD n = aesForm ? EncryptUIStringAesWith(&s, kPrinterKey, buf.data(), cb)
                          : EncryptUIStringWith(&s, kPrinterKey, buf.data(), cb);
        memcpy(field, buf.data(), n);
        SHORT l = (SHORT)n;
        memcpy(len, &l, sizeof(l));
    };
    SHORT len;
    seal(p->byUserPass, sizeof(p->byUserPass), &len, "user password", false);
    p->nUserPassLen = len;
    seal(p->bySecurePrintPass, sizeof(p->bySecurePrintPass), &len, "1234", false);
    p->nSecurePrintPassLen = len;
    p->MSAuthInput.nItemCount = 3;
    p->MSAuthInput.Item[0].nKind = 1;
    seal(p->MSAuthInput.Item[0].Value.Text.byText, 401, &len, "a text answer", true);
    p->MSAuthInput.Item[0].Value.Text.nTextLen = len;
    p->MSAuthInput.Item[1].nKind = MSAUTH_KIND_DATETIME;
    seal(p->MSAuthInput.Item[1].Value.DateTime.byYear, 17, &len, "2024", true);
    p->MSAuthInput.Item[1].Value.DateTime.nYearLen = len;
    p->MSAuthInput.Item[2].nKind = MSAUTH_KIND_SELECT;
    seal(p->MSAuthInput.Item[2].Value.Select.byText, 33, &len, "choice", true);
    p->MSAuthInput.Item[2].Value.Select.nTextLen = len;
    SetOEMDevChecksum(p);
    dm->dwSignature = 0x28116119;
    return bytes;
}

}  // namespace

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    InstallKeys();
    std::vector<uint8_t> dm = DriverDevMode();
    seeds->push_back(dm);
    // the record three bytes further into the driver-extra bytes
    std::vector<uint8_t> moved = dm;
    moved.insert(moved.begin() + DRVDM_OEMDEV_OFFSET, 3, 0);
    WORD extra = DRVDM_DRIVER_EXTRA + 3;
    memcpy(&moved[offsetof(DEVMODEW, dmDriverExtra)], &extra, 2);
    seeds->push_back(moved);
    // handed in with fewer bytes than its sizes claim
    seeds->push_back(std::vector<uint8_t>(dm.begin(), dm.begin() + 10000));
    // the public part alone
    std::vector<uint8_t> pub(dm.begin(), dm.begin() + DRVDM_PUBLIC_SIZE);
    memset(&pub[offsetof(DEVMODEW, dmDriverExtra)], 0, 2);
    seeds->push_back(pub);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    InstallKeys();
    uint8_t *bytes = new uint8_t[size ? size : 1];
    if (size)
        memcpy(bytes, data, size);
    const DEVMODEW *pdm = (const DEVMODEW *)bytes;
    OEMDEV *found = FindOEMDevInDevMode(pdm, size);
    if (found) {
        // wholly inside the driver-extra bytes the caller holds
        const uint8_t *at = (const uint8_t *)found;
        Check(size >= sizeof(DEVMODEW) - sizeof(pdm->dmFields) && at >= bytes + pdm->dmSize &&
              at + OEMDEV_SIZE <= bytes + size && at + OEMDEV_SIZE <= bytes + pdm->dmSize + pdm->dmDriverExtra);
        Check(IsOEMDevIdentity(found));
        if (IsValidOEMDev(found))
            ReadRecord(found);
        // the same record as an application that sets the checksum hands it in
        SetOEMDevChecksum(found);
        Check(IsValidOEMDev(found) == OEMDevHeaderValid(found));
        if (IsValidOEMDev(found))
            ReadRecord(found);
    }
    delete[] bytes;
    return 0;
}
