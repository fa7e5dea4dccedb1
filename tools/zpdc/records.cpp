// Description compiler: the typed records of the record tables, one writer
// per section form.
#include "compiler.h"

namespace zpdc {

// Fills the record of a line at r (its key and display name, where the form
// has them, are written by the caller).
void Ctx::Record(const Line &ln, uint32_t form, size_t r)
{
    switch (form) {
    case kFormOption: {
        CheckAttrs(ln, {"id", "dev"});
        img.U32(r + 12, (uint32_t)NumAttr(ln, "id", 0));
        img.Chars(r + 16, StrAttr(ln, "dev", 127));
        break;
    }
    case kFormTrayType: {
        CheckAttrs(ln, {"id", "inuse", "value", "dev", "dev2"});
        img.U32(r + 12, (uint32_t)NumAttr(ln, "id", 0));
        img.U32(r + 24, (uint32_t)NumAttr(ln, "value", NumAttr(ln, "inuse", 1)));
        if (ln.Attr("dev2")) {
            img.Chars(r + 28, StrAttr(ln, "dev", 63));
            img.Chars(r + 92, StrAttr(ln, "dev2", 63));
        } else {
            img.Chars(r + 28, StrAttr(ln, "dev", 127));
        }
        break;
    }
    case kFormOutSize: {
        CheckAttrs(ln, {"id", "w", "l", "name2", "v1", "v2"});
        img.U32(r + 16, (uint32_t)NumAttr(ln, "id", 0));
        img.U32(r + 24, (uint32_t)NumAttr(ln, "w", 0));
        img.U32(r + 28, (uint32_t)NumAttr(ln, "l", 0));
        img.StrW(r + 308, TextAttr(ln, "name2", ZPD_MAX_STRING));
        img.U32(r + 312, (uint32_t)NumAttr(ln, "v1", 0));
        img.U32(r + 316, (uint32_t)NumAttr(ln, "v2", 0));
        break;
    }
    case kFormPaper: {
        CheckAttrs(ln, {"id", "w", "l", "maxw", "maxl", "margins", "dots", "margindots", "caption", "dev",
                        "autobindrev", "printpos", "layout"});
        img.U32(r + 16, (uint32_t)NumAttr(ln, "id", 0));
        img.U32(r + 24, (uint32_t)NumAttr(ln, "w", 0));
        img.U32(r + 28, (uint32_t)NumAttr(ln, "l", 0));
        img.U32(r + 32, (uint32_t)NumAttr(ln, "maxw", 0));
        img.U32(r + 36, (uint32_t)NumAttr(ln, "maxl", 0));
        if (const Value *d = ln.Attr("dots")) {
            if (d->kind != Value::kList || d->items.empty() || d->items.size() > 6)
                ln.at.Fail("dots: one to six (dpi,width,length) groups were expected");
            img.U32(r + 40, 1);
            for (size_t k = 0; k < d->items.size(); k++) {
                auto v = Numbers(ln.at, d->items[k], 3, "dots");
                for (int m = 0; m < 3; m++)
                    img.U32(r + 44 + 12 * k + 4 * m, (uint32_t)v[m]);
            }
        }
        if (const Value *m = ln.Attr("margins")) {
            auto v = Numbers(ln.at, *m, 4, "margins");
            for (int k = 0; k < 4; k++)
                img.U32(r + 136 + 4 * k, (uint32_t)v[k]);
            img.U32(r + 288, 1);
        }
        if (const Value *d = ln.Attr("margindots")) {
            if (d->kind != Value::kList || d->items.empty() || d->items.size() > 6)
                ln.at.Fail("margindots: one to six (dpi,left,top,right,bottom) groups were expected");
            img.U32(r + 292, 1);
            for (size_t k = 0; k < d->items.size(); k++) {
                auto v = Numbers(ln.at, d->items[k], 5, "margindots");
                for (int q = 0; q < 5; q++)
                    img.U32(r + 152 + 20 * k + 4 * q, (uint32_t)v[q]);
            }
        }
        img.StrW(r + 308, TextAttr(ln, "caption", ZPD_MAX_STRING));
        img.Chars(r + 312, StrAttr(ln, "dev", 127));
        img.U32(r + 440, (uint32_t)NumAttr(ln, "autobindrev", 0));
        img.U32(r + 444, (uint32_t)NumAttr(ln, "printpos", 0));
        if (const Value *l = ln.Attr("layout")) {
            if (l->kind != Value::kList || l->items.size() != 5)
                ln.at.Fail("layout: (keyword,id,width,length,\"data\") was expected");
            img.Chars(r + 448, Ansi(ln.at, l->items[0].text, 31, "layout keyword"));
            for (int k = 0; k < 3; k++)
                img.U32(r + 480 + 4 * k, (uint32_t)Number(ln.at, l->items[1 + k], "layout"));
            img.Chars(r + 492, Ansi(ln.at, l->items[4].text, 127, "layout data"));
        }
        break;
    }
    case kFormResolution: {
        CheckAttrs(ln, {"h", "v", "hv"});
        img.U32(r + 20, (uint32_t)NumAttr(ln, "h", 0));
        img.U32(r + 24, (uint32_t)NumAttr(ln, "v", 0));
        img.U32(r + 28, (uint32_t)NumAttr(ln, "hv", 0));
        break;
    }
    case kFormShort: {
        CheckAttrs(ln, {"id", "v"});
        img.U32(r + 12, (uint32_t)NumAttr(ln, "id", 0));
        if (const Value *v = ln.Attr("v")) {
            auto nums = Numbers(ln.at, *v, 3, "v");
            for (int k = 0; k < 3; k++)
                img.U32(r + 16 + 4 * k, (uint32_t)nums[k]);
        }
        break;
    }
    case kFormWatermark: {
        CheckAttrs(ln, {"text", "font", "style", "size", "angle", "x", "y", "frame", "bk", "first", "repeat"});
        img.StrW(r + 20, Text(ln.at, ln.hasDisplay ? ln.display.text : "", 31, "watermark title"));
        img.StrW(r + 32, TextAttr(ln, "text", 128));
        img.StrW(r + 44, TextAttr(ln, "font", 31));
        img.U16(r + 48, (uint32_t)NumAttr(ln, "style", 0));
        img.U16(r + 52, (uint32_t)NumAttr(ln, "size", 0));
        img.U16(r + 60, (uint32_t)NumAttr(ln, "angle", 0));
        img.U32(r + 64, (uint32_t)NumAttr(ln, "x", 0));
        img.U32(r + 68, (uint32_t)NumAttr(ln, "y", 0));
        img.U16(r + 72, (uint32_t)NumAttr(ln, "frame", 0));
        img.b[r + 76] = (uint8_t)NumAttr(ln, "bk", 0);
        img.b[r + 77] = (uint8_t)NumAttr(ln, "first", 0);
        img.b[r + 78] = (uint8_t)NumAttr(ln, "repeat", 0);
        break;
    }
    case kFormSupply: {
        CheckAttrs(ln, {"flag"});
        img.b[r + 16] = (uint8_t)NumAttr(ln, "flag", 1);
        break;
    }
    case kFormMachine: {
        CheckAttrs(ln, {});
        img.Chars(r, Ansi(ln.at, ln.key, 15, "machine name"));
        ColonPairs(ln, r + 16, 16, "machine property 'Key:Value' was expected", "machine property key",
                   "machine property value");
        break;
    }
    case kFormFontFilter: {
        CheckAttrs(ln, {});
        auto vals = Vals(ln);
        img.Chars(r, Ansi(ln.at, ln.key, 31, "font family name"));
        img.U32(r + 32, vals.size() == 1 ? (uint32_t)Number(ln.at, vals[0], "enable") : 1);
        break;
    }
    case kFormFontSub: {
        CheckAttrs(ln, {});
        auto vals = Vals(ln);
        if (vals.size() != 1)
            ln.at.Fail("one printer family name was expected");
        img.Chars(r, Ansi(ln.at, ln.key, 31, "TrueType face name"));
        img.Chars(r + 32, Ansi(ln.at, vals[0].text, 31, "printer family name"));
        break;
    }
    case kFormColorCmd: {
        CheckAttrs(ln, {});
        img.Chars(r, Ansi(ln.at, ln.key, 31, "colour group name"));
        ColonPairs(ln, r + 32, 32, "'Group:Variant' was expected", "command group name", "variant name");
        break;
    }
    case kFormCountry: {
        CheckAttrs(ln, {});
        auto vals = Vals(ln);
        if (vals.size() != 1)
            ln.at.Fail("a language id was expected");
        img.U32(r, (uint32_t)Number(ln.at, vals[0], "language id"));
        break;
    }
    default:
        ln.at.Fail("unknown section form");
    }
}

} // namespace zpdc
