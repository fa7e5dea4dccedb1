// The message boxes a choice shows, read as a person reads them against the
// message rows of the description: a refusal or a question must give its
// reason, and each reason must be a row the description holds.
#pragma once
#include <string>
#include <vector>

namespace sweep {

// The rows of a description's message file (messages.zpds), each as its
// lines are shown: a backslash-n breaks a line, and a %-item stands for
// whatever text the driver fills in.
class MessageRows {
public:
    // False with a message when the file cannot be read or holds no row.
    bool Load(const std::string &path, std::string &err);

    // The text of a row ("Cst", 1), empty when the description lacks it.
    std::u16string Text(const std::string &table, int row) const;
    // Whether a row of one of the tables ("Chg", "Cst", "Msg", ...; none
    // named: any) shows this line.
    bool Holds(const std::u16string &line, const std::vector<std::string> &tables = {}) const;
    // Whether the line is a row's that leads another one (its text ends in
    // a line break): nothing may end with it.
    bool Leads(const std::u16string &line) const;

private:
    struct Row {
        std::string table;
        int number = 0;
        std::u16string text;                // as the file gives it, escapes read
        std::vector<std::u16string> lines;  // split at its line breaks
    };
    std::vector<Row> rows_;
};

// The faults of one box as a person reads it (empty: none):
//   - every box ends with something to read: not with nothing, not on a
//     colon and not with a row that leads another;
//   - a refusal ("Conflict") or a change question ("Settings Changed")
//     gives, after its first line, one reason a line, each a change or
//     refusal row of the description, and no empty line where a row
//     should be.
std::vector<std::string> BoxFaults(const std::u16string &caption, const std::u16string &text, const MessageRows &rows);

}  // namespace sweep
