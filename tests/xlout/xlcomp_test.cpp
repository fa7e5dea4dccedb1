// Raster compression: exact forms, and round trips through the checker's
// decoders on random and adversarial rows.
#include "xltest.h"

#include <random>

// Checks the delta-row and run-length encoders against exact byte strings, then against round
// trips through the checker's decoders. Three small wrappers own the output buffers and trim them
// to the length the encoder returns, so the tests can compare whole vectors. The round trips share
// one set of awkward rows and add random ones, and they also hold the encoded size to a bound. A
// last test rebuilds the delta commands byte by byte and demands identical output, which a round
// trip alone could not show.
static Bytes DeltaRow(const Bytes &row, const Bytes &seed)
{
    // The encoder is given no output capacity, so the buffer must cover the worst case up front:
    // one command byte for eight data bytes, or 9/8 of the row. The extra 16 bytes absorb the
    // rounding on short rows.
    Bytes out(row.size() * 9 / 8 + 16);
    out.resize(CompressDeltaRow(row.data(), seed.data(), out.data(), (DWORD)row.size()));
    return out;
}

// Encodes a row without a seed: every byte goes out as if it had changed, zeros included.
static Bytes FirstDeltaRow(const Bytes &row)
{
    Bytes out(row.size() * 9 / 8 + 16);
    out.resize(CompressFirstDeltaRow(row.data(), out.data(), (DWORD)row.size()));
    return out;
}

static Bytes RunLength(const Bytes &row)
{
    Bytes out(row.size() * 2 + 16);
    // The output pointer comes first here, while the delta encoders take it after their input.
    out.resize(CompressRunLength(out.data(), row.data(), (DWORD)row.size()));
    return out;
}

// The low five bits of a command hold offsets 0 to 30 directly. The value 31 means that more bytes
// follow and are added to it, up to and including the first one below FF. So 285 is 31 + 254, or
// 1F FE, while 286 is 31 + 255 + 0 and needs the closing 00.
TEST(XlDeltaRow, OffsetExtensionBytes)
{
    struct Row { DWORD offset; const char *head; };
    const Row rows[] = {{0, "00"}, {30, "1E"}, {31, "1F 00"}, {285, "1F FE"}, {286, "1F FF 00"},
                        {300, "1F FF 0E"}, {540, "1F FF FE"}, {541, "1F FF FF 00"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.offset);
        // The changed byte is the last of the row, so the result is a single command with a count
        // of one, whose top three bits are zero.
        Bytes seed(r.offset + 1, 0), row = seed;
        row[r.offset] = 0x77;
        Bytes enc = DeltaRow(row, seed);
        EXPECT_EQ(HexOf(enc), std::string(r.head) + " 77");
    }
}

TEST(XlDeltaRow, KnownRows)
{
    Bytes seed(20, 0), row(20);
    for (int i = 0; i < 20; ++i)
        row[i] = (uint8_t)(i + 1);
    Bytes all = DeltaRow(row, seed);
    // The top three bits hold the count less one: E0 is eight bytes at offset 0, and 60 is the
    // remaining four.
    EXPECT_EQ(HexOf(all), "E0 01 02 03 04 05 06 07 08 E0 09 0A 0B 0C 0D 0E 0F 10 60 11 12 13 14");
    // No byte of this row is zero, so against a zero seed all of them have changed and both
    // encoders must agree.
    EXPECT_EQ(all, FirstDeltaRow(row));
    EXPECT_EQ(FirstDeltaRow(Bytes(20, 0)).size(), 23u);   // zero bytes count like others: 9 + 9 + 5
    EXPECT_TRUE(DeltaRow(row, row).empty());

    // Two short runs: the second offset counts from the end of the first.
    Bytes s2(12, 0), r2 = s2;
    r2[2] = 1;
    r2[3] = 2;
    r2[10] = 3;
    // 22 is two bytes at offset 2. That run ends after index 3, so the byte at index 10 lies 6
    // past index 4, giving 06.
    EXPECT_EQ(HexOf(DeltaRow(r2, s2)), "22 01 02 06 03");
    EXPECT_EQ(HexOf(FirstDeltaRow(Bytes{9, 8, 7})), "40 09 08 07");
}

TEST(XlRunLength, KnownRows)
{
    struct Row { Bytes in; const char *out; };
    Bytes big(200, 0x42);
    // A control byte from 00 to 7F is followed by that many plus one literal bytes; a negative one
    // repeats the next byte one minus its value times. 81 is -127, or 128 copies, and B9 is -71,
    // or 72, together 200. When a literal is already open, it takes the first byte of a following
    // run: four 0B become one literal byte and FE, three copies. A pair met that way is split over
    // two literals.
    const Row rows[] = {
        {Bytes(200, 0x42), "81 42 B9 42"},
        {{0x33}, "00 33"},
        {{0x10, 0x20}, "01 10 20"},
        {{0x0A, 0x0B, 0x0B, 0x0B, 0x0B}, "01 0A 0B FE 0B"},
        {{0x0A, 0x0B, 0x0C, 0x0C, 0x0D}, "02 0A 0B 0C 01 0C 0D"},
        {{7, 7}, "FF 07"},
        {{7, 7, 8}, "FF 07 00 08"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(HexOf(r.in).substr(0, 20));
        EXPECT_EQ(HexOf(RunLength(r.in)), r.out);
    }
    BYTE out[4];
    const BYTE one = 1;
    // An empty row and a null pointer on either side all report zero bytes.
    EXPECT_EQ(CompressRunLength(out, &one, 0), 0u);
    EXPECT_EQ(CompressRunLength(nullptr, &one, 1), 0u);
    EXPECT_EQ(CompressRunLength(out, nullptr, 1), 0u);
}

// Rows that stress the encoders: runs across the 128-byte limit, lengths
// around 127/128/255/256, alternating pairs, all equal, all different.
static std::vector<Bytes> AdversarialRows(std::mt19937 &rng)
{
    std::vector<Bytes> rows;
    for (size_t n : {1, 2, 3, 7, 8, 9, 127, 128, 129, 255, 256, 257, 1000}) {
        rows.push_back(Bytes(n, 0xFF));
        Bytes diff(n);
        for (size_t i = 0; i < n; ++i)
            diff[i] = (uint8_t)i;
        rows.push_back(diff);
        Bytes pairs(n);
        for (size_t i = 0; i < n; ++i)
            pairs[i] = ((i + 1) / 2) % 2;   // 0 1 1 0 0 1 1 ...
        rows.push_back(pairs);
        Bytes rnd(n);
        for (auto &b : rnd)
            b = (uint8_t)rng();
        rows.push_back(rnd);
        // Runs of 130 exceed the 128 copies one control byte can express, so a full run needs more
        // than one command.
        Bytes runs(n);
        for (size_t i = 0; i < n; ++i)
            runs[i] = (uint8_t)(i / 130);
        rows.push_back(runs);
    }
    return rows;
}

TEST(XlRunLength, RoundTripsAndStaysWithinItsWorstCase)
{
    std::mt19937 rng(11);
    std::vector<Bytes> rows = AdversarialRows(rng);
    for (int i = 0; i < 2000; ++i) {
        Bytes r(1 + rng() % 700);
        // One to four distinct values make repeats frequent; with one, the whole row is zero.
        int alphabet = 1 + rng() % 4;
        for (auto &b : r)
            b = (uint8_t)(rng() % alphabet);
        rows.push_back(r);
    }
    for (const Bytes &row : rows) {
        SCOPED_TRACE(HexOf(row).substr(0, 48));
        Bytes enc = RunLength(row);
        EXPECT_LE(enc.size(), row.size() * 3 / 2 + 2);
        for (size_t k = 0; k < enc.size();) {   // control bytes never 0x80
            ASSERT_NE(enc[k], 0x80);
            // Steps from control byte to control byte: a literal occupies its value plus two
            // bytes, a repeat two. For 02 0A 0B 0C the step is 4.
            k += (int8_t)enc[k] >= 0 ? enc[k] + 2 : 2;
        }
        Bytes dec;
        size_t used = 0;
        ASSERT_TRUE(xlcheck::DecodeRunLength(enc.data(), enc.size(), row.size(), dec, &used));
        // Equality shows that no surplus bytes trail the encoded row.
        EXPECT_EQ(used, enc.size());
        EXPECT_EQ(dec, row);
    }
}

TEST(XlDeltaRow, RoundTripsAndStaysWithinItsWorstCase)
{
    std::mt19937 rng(5);
    std::vector<Bytes> rows = AdversarialRows(rng);
    for (const Bytes &row : rows) {
        for (int variant = 0; variant < 4; ++variant) {
            Bytes seed(row.size());
            for (size_t i = 0; i < seed.size(); ++i) {
                switch (variant) {
                case 0: seed[i] = row[i]; break;                       // unchanged
                case 1: seed[i] = (uint8_t)(row[i] ^ 1); break;        // all differ
                // One change in 300 bytes, reached just by the 1000-byte rows; its offset of 299
                // needs the extension bytes FF 0D.
                case 2: seed[i] = (i % 300 == 299) ? (uint8_t)(row[i] ^ 0x80) : row[i]; break;
                default: seed[i] = (rng() % 5) ? row[i] : (uint8_t)rng(); break;
                }
            }
            SCOPED_TRACE(std::to_string(row.size()) + " bytes, variant " + std::to_string(variant));
            Bytes enc = DeltaRow(row, seed);
            // Tight for 20 changed bytes: 22 + 1 = 23, which is 9 + 9 + 5.
            EXPECT_LE(enc.size(), row.size() * 9 / 8 + 1);
            // A delta holds just the changes, so decoding has to start from the seed.
            Bytes dec = seed;
            ASSERT_TRUE(xlcheck::DecodeDeltaRow(enc.data(), enc.size(), dec));
            EXPECT_EQ(dec, row);
            Bytes first = FirstDeltaRow(row), fromZero(row.size(), 0);
            EXPECT_LE(first.size(), row.size() * 9 / 8 + 1);
            ASSERT_TRUE(xlcheck::DecodeDeltaRow(first.data(), first.size(), fromZero));
            EXPECT_EQ(fromZero, row);
        }
    }
    // Sparse differences at gaps around the extension thresholds.
    for (DWORD gap : {30u, 31u, 32u, 285u, 286u, 287u, 540u, 541u, 542u, 1000u}) {
        SCOPED_TRACE(gap);
        Bytes seed(4000, 0), row = seed;
        // The step is gap + 1 because an offset counts from the end of the previous one-byte run.
        // With a gap of 30 the changes sit at 30, 61 and 92, each at offset 30.
        for (size_t i = gap; i < row.size(); i += gap + 1)
            row[i] = 0xEE;
        Bytes enc = DeltaRow(row, seed), dec = seed;
        ASSERT_TRUE(xlcheck::DecodeDeltaRow(enc.data(), enc.size(), dec));
        EXPECT_EQ(dec, row);
        EXPECT_LE(enc.size(), row.size() * 9 / 8 + 1);
    }
}

// The commands are those of the byte-by-byte rule (a run of changed bytes
// ends at an unchanged byte or at its eighth byte), whatever mix of changed
// and unchanged stretches a row has.
TEST(XlDeltaRow, SameCommandsAsTheByteRule)
{
    auto reference = [](const Bytes &row, const Bytes &seed) {
        Bytes out;
        // k is the length of the open run of changed bytes; last is the index just after the
        // previous command's data, from which the next offset counts.
        size_t k = 0, last = 0, n = row.size();
        auto command = [&](size_t at, size_t count) {
            size_t offset = at - last;
            out.push_back((uint8_t)(((count - 1) << 5) | (offset < 31 ? offset : 31)));
            if (offset >= 31) {
                size_t r = offset - 31;
                if (r < 255) {
                    out.push_back((uint8_t)r);
                } else {
                    // Equals r / 255. For offset 541, r is 510, which gives two FF bytes and a
                    // closing 00.
                    size_t ff = (r - 255) / 255 + 1;
                    out.insert(out.end(), ff, 0xFF);
                    out.push_back((uint8_t)(r - 255 * ff));
                }
            }
            out.insert(out.end(), row.begin() + (long)at, row.begin() + (long)(at + count));
        };
        for (size_t i = 0; i < n; ++i) {
            if (row[i] == seed[i]) {
                if (k) {
                    command(i - k, k);
                    last = i;
                    k = 0;
                }
            } else if (++k == 8) {
                // The eighth byte is at i, so the run starts at i - 7. If the next byte has
                // changed too, it opens a new command at offset 0.
                command(i - 7, 8);
                last = i + 1;
                k = 0;
            }
        }
        // A run that reaches the end of the row meets no unchanged byte to close it.
        if (k)
            command(n - k, k);
        return out;
    };
    std::mt19937 rng(11);
    for (int trial = 0; trial < 400; ++trial) {
        // May be 0, in which case both sides must be empty.
        size_t n = rng() % 700;
        Bytes seed(n), row(n);
        for (size_t i = 0; i < n; ++i)
            seed[i] = row[i] = (uint8_t)rng();
        // Stretches of changed and unchanged bytes of random lengths.
        size_t i = 0;
        while (i < n) {
            size_t len = 1 + rng() % (trial % 4 == 0 ? 3 : 40);
            bool change = rng() % 2;
            // The mask is 1 to 255, never 0, so a byte picked for change really differs from the
            // seed.
            for (size_t j = i; j < n && j < i + len; ++j)
                if (change)
                    row[j] = (uint8_t)(seed[j] ^ (1 + rng() % 255));
            i += len;
        }
        SCOPED_TRACE(trial);
        EXPECT_EQ(DeltaRow(row, seed), reference(row, seed));
    }
}
