// A small builder of description-file bytes for the cases the description
// compiler refuses on purpose (more than 64 device options, an option
// without its choice section, a tray not in use in front of others) and for
// damaged files.  It writes the container exactly as the readers expect it:
// 8-byte header, 52-byte section headers with their 12-byte index, entry
// chains and record tables, strings behind everything.
#pragma once
#include "pdbase.h"
#include "zpd/zpdlayout.h"
#include <cstring>
#include <string>
#include <vector>

// Collects section descriptions in call order and turns them into one file image in Build.
// Entries, Records, Pairs and Range only store a Sec; nothing is laid out until Build walks the
// list, so the order of the calls is the order of the sections in the file. Build works on a local
// Img and leaves the stored sections alone, so it can run again after more have been added. Links
// inside the image are offsets from its first byte, and 0 stands for none.
class ZpdBuilder {
public:
    struct Entry {
        std::string key;
        std::u16string text;
    };
    struct Rec {
        std::string key;
        std::u16string name;
        LONG id = 0;
        LONG value = 1; // tray records: in use
        std::string dev;
    };

    // Entry section: chain and record table over the same entries.
    void Entries(const std::string &name, const std::vector<Entry> &e, int def = 0)
    {
        Sec s{name, {}};
        s.kind = kEntries;
        s.entries = e;
        // def is an index into e and is not checked. Build uses it only when the section has
        // entries, so 0 also suits an empty section.
        s.def = def;
        secs.push_back(s);
    }
    // Record sections of 28 (short), 148 (option) or 156 (tray) bytes.
    void Records(const std::string &name, DWORD cbRec, const std::vector<Rec> &r, int def = 0)
    {
        Sec s{name, {}};
        s.kind = kRecords;
        // The size decides what Build writes: value goes only into records of 156 bytes, dev only
        // into those of 148 and 156. Key, name and id need the first 16 bytes of any record.
        s.cbRec = cbRec;
        s.recs = r;
        s.def = def;
        secs.push_back(s);
    }
    void Pairs(const std::string &name, const std::vector<std::pair<std::string, std::string>> &p)
    {
        Sec s{name, {}};
        s.kind = kPairs;
        s.pairs = p;
        secs.push_back(s);
    }
    void Range(const std::string &name, LONG mn, LONG mx, LONG df)
    {
        Sec s{name, {}};
        s.kind = kRange;
        s.range[0] = mn;
        s.range[1] = mx;
        s.range[2] = df;
        secs.push_back(s);
    }

    std::vector<BYTE> Build() const
    {
        Img img;
        img.Alloc(8);
        std::vector<size_t> hdrs;
        for (const Sec &s : secs) {
            // The block is 112 bytes: the header, the index at +52 and 48 bytes that only Range
            // fills. Two Range sections alone lie at 8 and 120, so the first one's link at +48
            // holds 120 and the second one's holds 232, the size of the file.
            size_t hdr = img.Alloc(52 + 12 + 48);
            if (!hdrs.empty())
                img.U32(hdrs.back() + 48, (DWORD)hdr);
            hdrs.push_back(hdr);
            // At most 31 characters are copied, so a zero from Alloc always ends the name before
            // the chain head at +32.
            memcpy(&img.b[hdr], s.name.c_str(), s.name.size() < 31 ? s.name.size() : 31);
            switch (s.kind) {
            case kEntries: {
                size_t n = s.entries.size();
                std::vector<size_t> e(n);
                // All entries are allocated before the first is filled, because entry i stores the
                // offset of entry i + 1.
                for (size_t i = 0; i < n; i++)
                    e[i] = img.Alloc(16);
                // The extra slot stays 0 behind the last offset and gives even an empty section a
                // table.
                size_t table = img.Alloc(4 * n + 4);
                for (size_t i = 0; i < n; i++) {
                    img.StrA(e[i], s.entries[i].key);
                    img.StrW(e[i] + 8, s.entries[i].text);
                    if (i + 1 < n)
                        img.U32(e[i] + 12, (DWORD)e[i + 1]);
                    img.U32(table + 4 * i, (DWORD)e[i]);
                }
                img.U32(hdr + 32, n ? (DWORD)e[0] : 0);
                img.U32(hdr + 52, (DWORD)n);
                img.U32(hdr + 56, n ? (DWORD)e[s.def] : 0);
                img.U32(hdr + 60, (DWORD)table);
                break;
            }
            case kRecords: {
                size_t n = s.recs.size();
                // Each item gets two blocks: a 16-byte entry in e for the chain, and a record in r
                // that the table and the default point to. In an Entries section the table and the
                // default name the entries themselves.
                std::vector<size_t> e(n), r(n);
                for (size_t i = 0; i < n; i++)
                    e[i] = img.Alloc(16);
                size_t table = img.Alloc(4 * n + 4);
                for (size_t i = 0; i < n; i++) {
                    r[i] = img.Alloc(s.cbRec);
                    const Rec &rc = s.recs[i];
                    img.StrA(e[i], rc.key);
                    img.StrW(e[i] + 8, rc.name);
                    if (i + 1 < n)
                        img.U32(e[i] + 12, (DWORD)e[i + 1]);
                    img.U32(table + 4 * i, (DWORD)r[i]);
                    img.StrA(r[i], rc.key);
                    img.StrW(r[i] + 8, rc.name);
                    img.U32(r[i] + 12, (DWORD)rc.id);
                    // Here dev takes bytes 28 to 155, so 127 characters leave a closing zero at
                    // the record's end.
                    if (s.cbRec == 156) {
                        img.U32(r[i] + 24, (DWORD)rc.value);
                        memcpy(&img.b[r[i] + 28], rc.dev.c_str(), rc.dev.size() < 127 ? rc.dev.size() : 127);
                    } else if (s.cbRec == 148) {
                        memcpy(&img.b[r[i] + 16], rc.dev.c_str(), rc.dev.size() < 127 ? rc.dev.size() : 127);
                    }
                }
                img.U32(hdr + 32, n ? (DWORD)e[0] : 0);
                img.U32(hdr + 52, (DWORD)n);
                img.U32(hdr + 56, n ? (DWORD)r[s.def] : 0);
                img.U32(hdr + 60, (DWORD)table);
                break;
            }
            case kPairs: {
                size_t n = s.pairs.size();
                size_t table = img.Alloc(4);
                // The table's single slot leads to this block, which holds the pair count at +0
                // and the array's offset at +8. That is why the index count at +52 is 1 however
                // many pairs there are.
                size_t nested = img.Alloc(12);
                size_t array = img.Alloc(64 * n);
                img.U32(table, (DWORD)nested);
                img.U32(nested, (DWORD)n);
                img.U32(nested + 8, (DWORD)array);
                for (size_t i = 0; i < n; i++) {
                    memcpy(&img.b[array + 64 * i], s.pairs[i].first.c_str(), s.pairs[i].first.size() % 32);
                    memcpy(&img.b[array + 64 * i + 32], s.pairs[i].second.c_str(), s.pairs[i].second.size() % 32);
                }
                img.U32(hdr + 52, 1);
                img.U32(hdr + 60, (DWORD)table);
                break;
            }
            case kRange:
                // The three values fill the last 12 bytes of the section's block, at +100, +104
                // and +108.
                img.U32(hdr + 64 + 36, (DWORD)s.range[0]);
                img.U32(hdr + 64 + 40, (DWORD)s.range[1]);
                img.U32(hdr + 64 + 44, (DWORD)s.range[2]);
                break;
            }
        }
        // Must run before the size is taken: it appends the strings, and both the last link and
        // the size at offset 4 have to count them.
        img.Pool();
        DWORD end = (DWORD)img.b.size();
        if (!hdrs.empty())
            img.U32(hdrs.back() + 48, end);
        img.U32(4, end);
        return img.b;
    }

private:
    enum Kind { kEntries, kRecords, kPairs, kRange };
    struct Sec {
        std::string name;
        std::vector<Entry> entries;
        Kind kind = kEntries;
        DWORD cbRec = 0;
        std::vector<Rec> recs;
        std::vector<std::pair<std::string, std::string>> pairs;
        LONG range[3] = {0, 0, 0};
        int def = 0;
    };
    std::vector<Sec> secs;

    struct Img {
        std::vector<BYTE> b;
        // A string still to be placed: at is the offset of the field that will point to it, and
        // wide tells which of a and w holds the text.
        struct Fix {
            size_t at;
            std::string a;
            std::u16string w;
            bool wide;
        };
        std::vector<Fix> fixes;
        size_t Alloc(size_t n)
        {
            // The padding makes each block start at a multiple of 4. The result is an offset
            // because resize may move the buffer; a pointer into b is good only until the next
            // Alloc.
            while (b.size() % 4)
                b.push_back(0);
            size_t at = b.size();
            b.resize(at + n, 0);
            return at;
        }
        void U32(size_t at, DWORD v) { memcpy(&b[at], &v, 4); }
        // Strings go to a pool behind the records; an empty text stays 0.
        void StrA(size_t at, const std::string &s)
        {
            if (!s.empty())
                fixes.push_back({at, s, u"", false});
        }
        void StrW(size_t at, const std::u16string &s)
        {
            if (!s.empty())
                fixes.push_back({at, "", s, true});
        }
        void Pool()
        {
            for (const Fix &f : fixes) {
                size_t at;
                if (f.wide) {
                    at = Alloc(2 * (f.w.size() + 1));
                    memcpy(&b[at], f.w.data(), 2 * f.w.size());
                } else {
                    at = Alloc(f.a.size() + 1);
                    memcpy(&b[at], f.a.data(), f.a.size());
                }
                U32(f.at, (DWORD)at);
            }
        }
    };
};
