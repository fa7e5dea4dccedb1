// The clip in force, followed through a job the checker has read: where a
// painted mark lies on the sheet and whether the clip in force when it was
// painted keeps all of it that lies within the page's printable area.
//
// The checker's operators (Result::ops, kept with the default options) are
// walked as the device would run them: the page transform (SetPageOrigin,
// SetPageScale, SetPageRotation, SetPageDefaultCTM), the clip (SetClipToPage,
// SetClipRectangle, and the current path made the clip by SetClipReplace and
// SetClipIntersect, interior or exterior), PushGS and PopGS, which save and
// restore both, and the streams a page runs (ExecStream runs a stream's
// operators in the state in force).  Every box is held in device units on
// the sheet, axis-aligned: a turned box is held by the box around it, a clip
// path by the box around the path, and an exterior clip leaves the clip as
// it was, so a mark is never reported cut where the device would keep it.
#pragma once
#include "xlcheck.h"

#include <string>
#include <vector>

namespace xlcheck {

// A box in device units: left, top, right, bottom.
struct Box {
    double l = 0, t = 0, r = 0, b = 0;
    bool empty() const { return r <= l || b <= t; }
};

struct ClipOptions {
    // The page's printable area in the units the page draws in, from its
    // top-left corner (the document page as the application drew it);
    // zero: no bound.  Only the part of a mark inside it is looked at.
    double pageWidth = 0, pageHeight = 0;
    // A mark may stand out of its clip by this much (device units) for
    // rounding in the scaled transforms.
    double slack = 1.5;
};

// A mark that the clip in force cut inside the printable area.
struct ClipCut {
    int sheet = 0;             // 1 for the job's first page
    size_t offset = 0;         // of the painting operator (in its stream when stream is set)
    std::string name;          // the operator
    std::string stream;        // the stream it was run from, when it was
    Box mark;                  // the mark's part inside the printable area
    Box clip;                  // the clip in force
    std::string Describe() const;
};

// Every cut mark of the job, in the order painted.  The job must have been
// read with its operators kept.
std::vector<ClipCut> FindClipCuts(const Result &r, const ClipOptions &opt = ClipOptions());

// What a job places on each sheet side, followed the same way: a mark
// painted on the page or by a stream the page runs, where it lies on the
// sheet and what it was painted with.
struct PlacedMark {
    std::string name;                 // the painting operator
    std::string stream;               // the stream it was run from; empty: the page itself
    Box box;                          // on the sheet, in device units
    Box user;                         // in the units it was painted in (the transform in force undone)
    std::vector<uint8_t> brush;       // the brush's colour (1 byte grey, 3 RGB); empty: none or a pattern
    std::string text;                 // a Text operator's characters
};

// A stream the page itself runs (ExecStream outside any stream).
struct StreamRun {
    std::string name;
    size_t marksBefore = 0;           // the marks the side had placed when it ran
};

struct SheetSide {
    int orientation = -1;             // BeginPage's Orientation (0 to 3)
    int mediaSize = -1;               // BeginPage's MediaSize when it is a number
    std::vector<PlacedMark> marks;
    std::vector<StreamRun> runs;
};

// Every sheet side of the job, in order.  The job must have been read with
// its operators kept.
std::vector<SheetSide> FollowSheets(const Result &r);

}  // namespace xlcheck
