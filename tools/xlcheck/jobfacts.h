// The facts a job states twice, once in its PJL header and again on every
// page: the paper, the tray (media source), the media type, the
// orientation, one or two sides and the copies.  The two must agree on
// every page, or the device takes one word on one path and the other on
// another (a transparency fed as plain paper).
//
// What a header word means on a page is read from the printer's own files,
// never from a table here:
//   - the command file's page-start groups ("BP_<group>": keyword = the
//     page's word, a protocol name, a number or a quoted text) pair with
//     the header group of the same name ("InTray", "OutPaperSize",
//     "MediaType") and with any header group whose variants are all named
//     by keywords of one page-start group ("MediaType_cb");
//   - a header value a placeholder fills is the device word of a
//     description row (`Key = "Name" id=N dev="WORD"`), taken from the
//     section that holds most of the page-start group's keywords;
//   - the page's word names the protocol value by the reader's own names
//     (xlread::ValueName), or is the number itself;
//   - the header groups "Orientation", "Duplex" and "Collate" are read by
//     their variants' names: the orientation variant's name ("Portrait")
//     stands in the name of the page's orientation (ePortraitOrientation,
//     eReversePortrait); a sides or collate variant ends in ON or OFF.
// A page takes a media source, media type or sides mode from the last page
// that gave one, as the writer of the stream leaves them out when they do
// not change.
#pragma once
#include "xlcheck.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace xlcheck {

class FactWords {
public:
    // Reads a command file source (its [BeginPage] and [PJL_StartCommand]
    // sections) and the description sources (*.zpds) of a folder; false
    // with a message when either cannot be read or the command file has
    // no page-start group.
    bool Load(const std::string &cmdFile, const std::string &descDir, std::string *err);
    // The same from a data folder: DIR/pdcmdset.zpds and DIR/pddevdep.
    bool LoadData(const std::string &dataDir, std::string *err);

    // One line of a header variant: fixed, or a text before and after the
    // one placeholder that fills its value.
    struct Line {
        std::string before, after;
        bool fixed = true;
    };
    struct HeaderVariant {
        std::string name;
        Line first;  // the line that names the fact
    };
    // A header group and the page-start group it pairs with (empty: none).
    struct HeaderGroup {
        std::vector<HeaderVariant> variants;
        std::string pageGroup;
    };

    const std::map<std::string, std::map<std::string, std::string>> &PageGroups() const { return pageGroups_; }
    const std::map<std::string, HeaderGroup> &HeaderGroups() const { return headerGroups_; }
    // The keywords of a page-start group whose device word is the word.
    std::set<std::string> KeywordsOfWord(const std::string &pageGroup, const std::string &word) const;

private:
    // page-start group -> keyword -> the page's word
    std::map<std::string, std::map<std::string, std::string>> pageGroups_;
    std::map<std::string, HeaderGroup> headerGroups_;
    // description section -> keyword -> device word
    std::map<std::string, std::map<std::string, std::string>> devWords_;
    // page-start group -> the description sections of its device words
    std::map<std::string, std::vector<std::string>> wordSections_;
};

// The text between the quote at `at` of a command file line and its closing
// quote, its escapes (\r \n \t \xHH, any other character after a backslash
// as itself) read; false when no quote opens at `at` or none closes it.
bool ReadQuoted(const std::string &line, size_t at, std::string &out);

// A page that says otherwise than the header.
struct FactClash {
    int page = 0;        // 1 for the job's first page
    std::string fact;    // "paper", "tray", "media type", "orientation", "sides", "copies"
    std::string header;  // the header's line
    std::string said;    // what the page says
    std::string want;    // what the command file makes of the header's word on a page
    std::string Describe() const;
};

// Every clash of a job read with its operators kept (Result::ops), page by
// page in the order of the facts above.
std::vector<FactClash> FindFactClashes(const Result &r, const FactWords &w);

}  // namespace xlcheck
