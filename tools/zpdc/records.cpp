// Description compiler: the typed records of the record tables, one writer
// per section form.  Each record is filled in its layout structure and
// placed whole; a number that does not fit its field is refused.
#include "compiler.h"
#include "devmode/installed.h"

#include <cstring>

namespace zpdc {

namespace {

// Ranges of the fields narrower than 32 bits, and of sizes on paper (0.1 mm
// or dots), which cannot be negative.
const Range kS16 = {-32768, 32767};
const Range kU16 = {0, 65535};
const Range kU8 = {0, 255};
// The upper end is the largest signed 32-bit value, so a number that passes keeps its value when
// cast to LONG.
const Range kSize = {0, 2147483647};

// The values a field of that width and sign holds.
Range FieldRange(DWORD cbSize, BOOL bSigned)
{
    // The width is in bytes: 2 and signed gives -32768 to 32767, 1 and unsigned gives 0 to 255.
    if (cbSize == 1)
        return bSigned ? Range{-128, 127} : kU8;
    if (cbSize == 2)
        return bSigned ? kS16 : kU16;
    // Any other width is taken as 32 bits. An unsigned value above 2147483647 passes here and
    // keeps its bit pattern when stored as a LONG, so 4294967295 is held as -1.
    return bSigned ? Range{-2147483648LL, 2147483647LL} : Range{0, 0xFFFFFFFFLL};
}

} // namespace

// An installable unit: "there=" its choices, then each setting it serves,
// "key=(Control, fallback)" or "key=(Control, fallback, value, ...)": its
// settings key, the keyword of the control that shows it, its value without
// the unit and the values that need it.
void Ctx::UnitRecord(const Line &ln, size_t r)
{
    // The whole line is read and checked before the first Alloc below, so a refused unit adds no
    // arrays to the image. The code relies on Fail not returning: 'there', for one, is
    // dereferenced right after its null check.
    if (ln.hasDisplay || !ln.words.empty())
        ln.at.Fail("a unit takes 'there=' and its settings, no other value");
    ZPDUNITREC u = {};
    PutChars(u.szOption, Ansi(ln.at, ln.key, 31, "device option"));
    const Value *there = ln.Attr("there");
    if (!there)
        ln.at.Fail("unit '" + ln.key + "' has no 'there=' choices");
    // A lone value becomes a list of one, so the checks and the loop below handle both spellings.
    std::vector<Value> choices = there->kind == Value::kList ? there->items : std::vector<Value>{*there};
    if (choices.empty() || choices.size() > ZPD_UNIT_THERE_MAX)
        ln.at.Fail("'there=' takes one to " + std::to_string(ZPD_UNIT_THERE_MAX) + " choices");
    std::vector<ZPDPAIR> pairs;
    for (const Value &c : choices) {
        if (c.kind != Value::kWord)
            ln.at.Fail("'there=': a choice keyword, or Option:Choice, was expected");
        // Only the first colon splits. In a unit with key Duplexer, the choice "Installed" becomes
        // the pair Duplexer and Installed, while "Tray2:On" becomes Tray2 and On. The unit's own
        // key is thus the default option.
        const size_t colon = c.text.find(':');
        ZPDPAIR p = {};
        PutChars(p.szKey, Ansi(ln.at, colon == std::string::npos ? ln.key : c.text.substr(0, colon), 31, "option"));
        PutChars(p.szValue, Ansi(ln.at, colon == std::string::npos ? c.text : c.text.substr(colon + 1), 31, "choice"));
        // Catches a choice such as ":On" or "Tray2:", where the split leaves one side empty.
        if (!p.szKey[0] || !p.szValue[0])
            ln.at.Fail("'there=': empty option or choice in '" + c.text + "'");
        pairs.push_back(p);
    }
    std::vector<ZPDUNITSETTING> settings;
    // Every attribute except 'there' is taken as a setting, so there is no fixed list of names to
    // check against. A misspelt name is refused by the field lookup below.
    for (const auto &a : ln.attrs) {
        if (a.first == "there")
            continue;
        // Compares with the settings accepted so far, so the second use of a key is the one
        // refused.
        for (const ZPDUNITSETTING &s : settings)
            if (a.first == s.szKey)
                ln.at.Fail("setting '" + a.first + "' named twice");
        DWORD offset = 0, size = 0;
        BOOL isSigned = FALSE, key = FALSE;
        // Finding a number field is not enough: it must also be reported as a settings key. The
        // size and sign returned here choose the range for the values further down.
        if (!FindOemNumberField(a.first.c_str(), &offset, &size, &isSigned, &key) || !key)
            ln.at.Fail("'" + a.first + "' is no settings key of a number of the private record");
        std::vector<Value> vals = a.second.kind == Value::kList ? a.second.items : std::vector<Value>{a.second};
        // The upper limit also keeps the index into nNeed inside its ZPD_UNIT_NEEDS places. The
        // count is tested first, so vals[0] exists when its kind is read.
        if (vals.size() < 2 || vals.size() > 2 + ZPD_UNIT_NEEDS || vals[0].kind != Value::kWord)
            ln.at.Fail("'" + a.first + "' takes (Control, value without the unit) and at most " +
                       std::to_string(ZPD_UNIT_NEEDS) + " values that need it");
        ZPDUNITSETTING s = {};
        PutChars(s.szKey, Ansi(ln.at, a.first, sizeof s.szKey - 1, "settings key"));
        PutChars(s.szControl, Ansi(ln.at, vals[0].text, sizeof s.szControl - 1, "control keyword"));
        // The fallback and the needed values are all held to the range of the private record's own
        // field, not to the wider LONG that carries them here.
        const Range range = FieldRange(size, isSigned);
        s.nFallback = (LONG)NumberIn(ln.at, vals[1], a.first, range);
        // The first two values are the control and the fallback. For (Ctl, 0, 1, 2) the fallback
        // is 0, the count is 2 and nNeed starts with 1, 2; its remaining places stay zero.
        s.dwNeedCount = (DWORD)(vals.size() - 2);
        for (size_t k = 2; k < vals.size(); k++) {
            s.nNeed[k - 2] = (LONG)NumberIn(ln.at, vals[k], a.first, range);
            if (s.nNeed[k - 2] == s.nFallback)
                ln.at.Fail("'" + a.first + "': the value without the unit cannot need it");
        }
        settings.push_back(s);
    }
    if (settings.empty())
        ln.at.Fail("unit '" + ln.key + "' serves no setting");
    if (settings.size() > ZPD_UNIT_SETTINGS_MAX)
        ln.at.Fail("unit '" + ln.key + "' serves more than " + std::to_string(ZPD_UNIT_SETTINGS_MAX) + " settings");
    u.dwThereCount = (DWORD)pairs.size();
    // The choices and settings go in arrays of their own, and u holds their offsets and counts.
    // Alloc may move the image's bytes, so elements are placed by offset, and u itself is put at r
    // last, once both offsets are known.
    u.dwThere = (DWORD)img.Alloc(sizeof(ZPDPAIR) * pairs.size());
    for (size_t k = 0; k < pairs.size(); k++)
        img.Put(u.dwThere + sizeof(ZPDPAIR) * k, pairs[k]);
    u.dwSettingCount = (DWORD)settings.size();
    u.dwSettings = (DWORD)img.Alloc(sizeof(ZPDUNITSETTING) * settings.size());
    for (size_t k = 0; k < settings.size(); k++)
        img.Put(u.dwSettings + sizeof(ZPDUNITSETTING) * k, settings[k]);
    img.Put(r, u);
}

// Fills the record of a line at r.  Its key and display name, where the form
// has them, sit where a ZPDENTRY has them and are written by the caller.
void Ctx::Record(const Line &ln, uint32_t form, size_t r)
{
    // Most forms follow one scheme: name the accepted attributes, fill a zeroed local structure,
    // then put it at r. Zeroing matters, since a field that the line does not set goes into the
    // image as zero.
    switch (form) {
    case kFormOption: {
        CheckAttrs(ln, {"id", "dev"});
        ZPDOPTIONREC o = {};
        o.nId = (LONG)NumAttr(ln, "id", 0);
        PutChars(o.szDevText, StrAttr(ln, "dev", 127));
        img.Put(r, o);
        break;
    }
    case kFormTrayType: {
        CheckAttrs(ln, {"id", "inuse", "value", "dev", "dev2"});
        ZPDTRAYREC t = {};
        t.nId = (LONG)NumAttr(ln, "id", 0);
        // 'value' wins over 'inuse', and 1 is used when neither is given: value=3 with inuse=0
        // stores 3, and inuse=0 alone stores 0.
        t.nValue = (LONG)NumAttr(ln, "value", NumAttr(ln, "inuse", 1));
        if (ln.Attr("dev2")) {
            // Two texts of 64 bytes in the place of one of 128.
            PutChars(t.szDevText, StrAttr(ln, "dev", 63));
            // The second text starts at byte 64 and is copied without a terminator. The limit of
            // 63 leaves bytes 63 and 127 at the zero set by the initializer, which ends each text.
            std::string second = StrAttr(ln, "dev2", 63);
            memcpy(t.szDevText + 64, second.data(), second.size());
        } else {
            PutChars(t.szDevText, StrAttr(ln, "dev", 127));
        }
        img.Put(r, t);
        break;
    }
    case kFormOutSize: {
        CheckAttrs(ln, {"id", "w", "l", "name2", "v1", "v2"});
        ZPDOUTPAPERREC o = {};
        o.nId = (LONG)NumAttr(ln, "id", 0);
        o.nWidth = (LONG)NumAttrIn(ln, "w", 0, kSize);
        o.nLength = (LONG)NumAttrIn(ln, "l", 0, kSize);
        o.nValue1 = (LONG)NumAttr(ln, "v1", 0);
        o.nValue2 = (LONG)NumAttr(ln, "v2", 0);
        img.Put(r, o);
        // dwName2 is left unset in the local structure. StrW is given the field's own place in the
        // image instead, r plus its offset in the record, after Put has written the whole record
        // there.
        img.StrW(r + offsetof(ZPDOUTPAPERREC, dwName2), TextAttr(ln, "name2", ZPD_MAX_STRING));
        break;
    }
    case kFormPaper: {
        CheckAttrs(ln, {"id", "w", "l", "maxw", "maxl", "margins", "dots", "margindots", "caption", "dev",
                        "autobindrev", "printpos", "layout"});
        ZPDPAPERREC p = {};
        p.nPaperId = (LONG)NumAttr(ln, "id", 0);
        p.nWidth = (LONG)NumAttrIn(ln, "w", 0, kSize);
        p.nLength = (LONG)NumAttrIn(ln, "l", 0, kSize);
        p.nMaxWidth = (LONG)NumAttrIn(ln, "maxw", 0, kSize);
        p.nMaxLength = (LONG)NumAttrIn(ln, "maxl", 0, kSize);
        // bDots tells a paper with dot sizes from one without. The limit of six keeps k inside the
        // array: dots with the single group (600,4961,7016) fills dots[0], and the other entries
        // stay zero.
        if (const Value *d = ln.Attr("dots")) {
            if (d->kind != Value::kList || d->items.empty() || d->items.size() > 6)
                ln.at.Fail("dots: one to six (dpi,width,length) groups were expected");
            p.bDots = 1;
            for (size_t k = 0; k < d->items.size(); k++) {
                // A group must be given as dpi, width, length, and kSize refuses a negative in any
                // of the three.
                auto v = NumbersIn(ln.at, d->items[k], 3, "dots", kSize);
                p.dots[k] = {(LONG)v[0], (LONG)v[1], (LONG)v[2]};
            }
        }
        // The order is left, top, right, bottom. bMargins lets a reader tell margins given as zero
        // from margins not given. Unlike the paper sizes, these are read without kSize.
        if (const Value *m = ln.Attr("margins")) {
            auto v = Numbers(ln.at, *m, 4, "margins");
            p.nMarginLeft = (LONG)v[0];
            p.nMarginTop = (LONG)v[1];
            p.nMarginRight = (LONG)v[2];
            p.nMarginBottom = (LONG)v[3];
            p.bMargins = 1;
        }
        // Each group holds five numbers, the resolution first and then the sides in the same order
        // as 'margins'. bMarginDots marks that the attribute was present.
        if (const Value *d = ln.Attr("margindots")) {
            if (d->kind != Value::kList || d->items.empty() || d->items.size() > 6)
                ln.at.Fail("margindots: one to six (dpi,left,top,right,bottom) groups were expected");
            p.bMarginDots = 1;
            for (size_t k = 0; k < d->items.size(); k++) {
                auto v = Numbers(ln.at, d->items[k], 5, "margindots");
                p.marginDots[k] = {(LONG)v[0], (LONG)v[1], (LONG)v[2], (LONG)v[3], (LONG)v[4]};
            }
        }
        std::u16string caption = TextAttr(ln, "caption", ZPD_MAX_STRING);
        PutChars(p.szDevText, StrAttr(ln, "dev", 127));
        p.bAutoBindingReversed = (LONG)NumAttr(ln, "autobindrev", 0);
        p.bPrintPosition = (LONG)NumAttr(ln, "printpos", 0);
        // All five parts must be given together. The first and last are stored as text and the
        // middle three as numbers, of which only the width and length are held to kSize. Without
        // the attribute, the layout fields stay zero.
        if (const Value *l = ln.Attr("layout")) {
            if (l->kind != Value::kList || l->items.size() != 5)
                ln.at.Fail("layout: (keyword,id,width,length,\"data\") was expected");
            PutChars(p.szLayoutKey, Ansi(ln.at, l->items[0].text, 31, "layout keyword"));
            p.nLayoutId = (LONG)Number(ln.at, l->items[1], "layout");
            p.nLayoutWidth = (LONG)NumberIn(ln.at, l->items[2], "layout width", kSize);
            p.nLayoutLength = (LONG)NumberIn(ln.at, l->items[3], "layout length", kSize);
            PutChars(p.szLayoutData, Ansi(ln.at, l->items[4].text, 127, "layout data"));
        }
        img.Put(r, p);
        img.StrW(r + offsetof(ZPDPAPERREC, dwName2), caption);
        break;
    }
    case kFormResolution: {
        // The readers keep the three values in 16 bits.
        CheckAttrs(ln, {"h", "v", "hv"});
        ZPDRESOREC o = {};
        // The fields are LONG, but the limit is that of the 16-bit readers: 40000 is refused here,
        // where a signed 16-bit reader would see -25536.
        o.nDpiH = (LONG)NumAttrIn(ln, "h", 0, kS16);
        o.nDpiV = (LONG)NumAttrIn(ln, "v", 0, kS16);
        o.nDpiHV = (LONG)NumAttrIn(ln, "hv", 0, kS16);
        img.Put(r, o);
        break;
    }
    case kFormShort: {
        CheckAttrs(ln, {"id", "v"});
        ZPDSHORTREC o = {};
        o.nId = (LONG)NumAttr(ln, "id", 0);
        // Without 'v' the three values stay zero; with it, the loop needs all three numbers.
        if (const Value *v = ln.Attr("v")) {
            auto nums = Numbers(ln.at, *v, 3, "v");
            for (int k = 0; k < 3; k++)
                o.nValue[k] = (LONG)nums[k];
        }
        img.Put(r, o);
        break;
    }
    case kFormWatermark: {
        CheckAttrs(ln, {"text", "font", "style", "size", "angle", "x", "y", "frame", "bk", "first", "repeat"});
        ZPDWMARKREC w = {};
        // The title is the line's display name, and a line without one gets an empty title. All
        // three texts are converted before anything is put at r.
        std::u16string title = Text(ln.at, ln.hasDisplay ? ln.display.text : "", 31, "watermark title");
        std::u16string text = TextAttr(ln, "text", 128), font = TextAttr(ln, "font", 31);
        // Each range matches the type its value is cast to, so no cast below drops bits: a size of
        // 65535 is kept and 65536 is refused. The positions are full LONGs and need no narrower
        // range.
        w.nStyle = (SHORT)NumAttrIn(ln, "style", 0, kS16);
        w.wSize = (WORD)NumAttrIn(ln, "size", 0, kU16);
        w.nAngle = (SHORT)NumAttrIn(ln, "angle", 0, kS16);
        w.nPosX = (LONG)NumAttr(ln, "x", 0);
        w.nPosY = (LONG)NumAttr(ln, "y", 0);
        w.wFrame = (WORD)NumAttrIn(ln, "frame", 0, kU16);
        w.bBkGrnd = (BYTE)NumAttrIn(ln, "bk", 0, kU8);
        w.bFstPg = (BYTE)NumAttrIn(ln, "first", 0, kU8);
        w.bMultiStamp = (BYTE)NumAttrIn(ln, "repeat", 0, kU8);
        img.Put(r, w);
        // The three texts are attached by the place of their fields in the image, as for the
        // second name of a paper.
        img.StrW(r + offsetof(ZPDWMARKREC, dwTitle), title);
        img.StrW(r + offsetof(ZPDWMARKREC, dwText), text);
        img.StrW(r + offsetof(ZPDWMARKREC, dwFont), font);
        break;
    }
    case kFormSupply: {
        CheckAttrs(ln, {"flag"});
        ZPDSUPPLYREC o = {};
        // A supply line without 'flag' counts as 1, so only an explicit flag=0 stores zero.
        o.bSupplies = (BYTE)NumAttrIn(ln, "flag", 1, kU8);
        img.Put(r, o);
        break;
    }
    case kFormMachine: {
        CheckAttrs(ln, {});
        ZPDMACHINEREC m = {};
        PutChars(m.szName, Ansi(ln.at, ln.key, 15, "machine name"));
        // ColonPairs yields the count first and the place of the properties second. The record
        // carries both, so it can only be put afterwards.
        auto props = ColonPairs<ZPDMACHINEPROP>(ln, "machine property 'Key:Value' was expected",
                                                "machine property key", "machine property value");
        m.dwCount = props.first;
        m.dwProps = props.second;
        img.Put(r, m);
        break;
    }
    case kFormFontFilter: {
        CheckAttrs(ln, {});
        auto vals = Vals(ln);
        ZPDFONTFILTERREC o = {};
        PutChars(o.szFontName, Ansi(ln.at, ln.key, 31, "font family name"));
        // The value is optional: a family name alone stores 1, and a single 0 stores 0.
        o.bEnable = vals.size() == 1 ? (DWORD)Number(ln.at, vals[0], "enable") : 1;
        img.Put(r, o);
        break;
    }
    case kFormFontSub: {
        CheckAttrs(ln, {});
        auto vals = Vals(ln);
        // The replacement family has no default, so a line that does not name exactly one is
        // refused before vals[0] is read.
        if (vals.size() != 1)
            ln.at.Fail("one printer family name was expected");
        ZPDFONTSUBREC o = {};
        PutChars(o.szTrueType, Ansi(ln.at, ln.key, 31, "TrueType face name"));
        PutChars(o.szDevFont, Ansi(ln.at, vals[0].text, 31, "printer family name"));
        img.Put(r, o);
        break;
    }
    case kFormColorCmd: {
        CheckAttrs(ln, {});
        ZPDCOLORCMDREC c = {};
        PutChars(c.szName, Ansi(ln.at, ln.key, 31, "colour group name"));
        // Works as for machine properties, but the elements are the same ZPDPAIR that holds a
        // unit's choices.
        auto pairs = ColonPairs<ZPDPAIR>(ln, "'Group:Variant' was expected", "command group name", "variant name");
        c.dwCount = pairs.first;
        c.dwPairs = pairs.second;
        img.Put(r, c);
        break;
    }
    // Units have no CheckAttrs call, because their attribute names are settings keys that
    // UnitRecord looks up itself.
    case kFormUnits:
        UnitRecord(ln, r);
        break;
    case kFormCountry: {
        CheckAttrs(ln, {});
        auto vals = Vals(ln);
        // The id is required, and the check also guards the read of vals[0] below.
        if (vals.size() != 1)
            ln.at.Fail("a language id was expected");
        ZPDCOUNTRYREC o = {};
        o.dwLangId = (DWORD)Number(ln.at, vals[0], "language id");
        img.Put(r, o);
        break;
    }
    default:
        // A form without a case of its own stops the compile at its line, rather than leaving its
        // record unfilled.
        ln.at.Fail("unknown section form");
    }
}

} // namespace zpdc
