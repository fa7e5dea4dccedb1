#!/bin/sh
# Jobs of another PCL XL producer, made here by Debian's ghostscript, read by
# the stream checker without an error: a text page, a grey picture whose
# run-length runs go on across row ends and a colour photograph, in the
# monochrome and the colour device.  Exit 77 (skipped) without gs.
# Usage: gs_jobs.sh XLCHECK WORKDIR
set -u
XLCHECK=$1
DIR=$2
if ! command -v gs >/dev/null 2>&1; then
    echo "ghostscript (gs) is not installed: the jobs of another producer are not made"
    exit 77
fi
rm -rf "$DIR" && mkdir -p "$DIR" || exit 1
cd "$DIR" || exit 1

cat > text.ps <<'PS'
/Helvetica findfont 24 scalefont setfont
72 720 moveto (A text page of another producer) show
/Times-Roman findfont 14 scalefont setfont
72 690 moveto (0123456789 abcdefghijklmnopqrstuvwxyz) show
showpage
PS

# 63 x 100 grey pixels in bands: rows padded to 64 bytes, runs across rows.
awk 'BEGIN {
    print "72 300 translate 400 300 scale"
    print "63 100 8 [63 0 0 -100 0 100] { currentfile 63 string readhexstring pop } image"
    for (y = 0; y < 100; y++) {
        v = int(y / 20) % 2 == 0 ? "c8" : "3c"; line = ""
        for (x = 0; x < 63; x++) line = line v
        print line
    }
    print "showpage"
}' > grey.ps

# 48 x 32 colour pixels, a smooth photograph-like ramp.
awk 'BEGIN {
    print "72 300 translate 400 300 scale"
    print "48 32 8 [48 0 0 -32 0 32] { currentfile 144 string readhexstring pop } false 3 colorimage"
    for (y = 0; y < 32; y++) {
        line = ""
        for (x = 0; x < 48; x++) line = line sprintf("%02x%02x%02x", x * 5, y * 7, (x + y) * 3)
        print line
    }
    print "showpage"
}' > photo.ps

status=0
for device in pxlmono pxlcolor; do
    for page in text grey photo; do
        job="$page-$device.pxl"
        if ! gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=$device -sOutputFile="$job" "$page.ps" >gs.log 2>&1; then
            echo "gs could not make $job:"; cat gs.log
            status=1
            continue
        fi
        if "$XLCHECK" --quiet "$job" >check.log 2>&1; then
            echo "$job: $(head -1 check.log), $(grep -c '^warning' check.log) warnings"
        else
            echo "$job:"; grep -v "^warning" check.log | head -20
            status=1
        fi
    done
done
exit $status
