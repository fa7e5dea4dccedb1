// The reference jobs' sequences: what a person does, step by step, on a
// printer of its own, ending in one printed job whose listing is kept as
// the sequence's reference (ref/<name>.txt).
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace refjobs {

// One step of a sequence.  Every tool runs in the sequence's own folder,
// where the documents of docs/ and the sample document lie, on the state
// folder in use (a fresh one at the start).
struct Step {
    enum Kind {
        Prefs,       // printprefs [-o FILE] -e SCRIPT: the printing preferences, stored on OK
        Document,    // printprefs --document -o FILE -e SCRIPT: an application's DEVMODE
        Properties,  // printprefs --printer-properties -e SCRIPT
        Host,        // printhost ARGS, a run that prints no kept job (a settings text, a form)
        Edit,        // a settings text copied with some of its keys given other values
        Use,         // the steps after it use the state folder NAME (fresh when new)
        Print,       // printhost -q -o job.prn ARGS: the sequence's job
    } kind;
    std::string script;                  // Prefs, Document, Properties
    std::string file;                    // Prefs' and Document's DEVMODE; Edit's source; Use's folder
    std::string out;                     // Edit's copy
    std::vector<std::string> args;       // Host, Print
    std::vector<std::pair<std::string, std::string>> keys;  // Edit: key, value
};

inline Step Prefs(std::string script, std::string devmode = {})
{
    return {Step::Prefs, std::move(script), std::move(devmode), {}, {}, {}};
}
inline Step Document(std::string file, std::string script)
{
    return {Step::Document, std::move(script), std::move(file), {}, {}, {}};
}
inline Step Properties(std::string script) { return {Step::Properties, std::move(script), {}, {}, {}, {}}; }
inline Step Host(std::vector<std::string> args) { return {Step::Host, {}, {}, {}, std::move(args), {}}; }
inline Step Edit(std::string from, std::string to, std::vector<std::pair<std::string, std::string>> keys)
{
    return {Step::Edit, {}, std::move(from), std::move(to), {}, std::move(keys)};
}
inline Step Use(std::string state) { return {Step::Use, {}, std::move(state), {}, {}, {}}; }
inline Step Print(std::vector<std::string> args) { return {Step::Print, {}, {}, {}, std::move(args), {}}; }

struct Sequence {
    const char *suite;   // the test suite it runs in (suites run side by side)
    const char *name;    // the test's name and its reference's file name
    const char *what;    // what the person does, in a line
    const char *model;   // a model of tests/support/modelcatalogue.h; nullptr: the sample
    std::vector<Step> steps;
};

// The table, in the order the suites run it.
const std::vector<Sequence> &Sequences();

}  // namespace refjobs
