// printhost's answers to the dialogs the driver opens while a document is
// printed: the login it asks for when the printer is set to ask at print
// time, typed as a person types it, and a note of every question that went
// unanswered, for the message of a document the driver then refused.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace printhost {

// What the login is answered with.  A field the option leaves out keeps
// what the dialog shows (the stored user name); the passwords are read from
// files, never from the command line, and wiped once typed.
struct LoginAnswer {
    std::u16string user, department;
    std::u16string password, departmentPassword;
    bool userGiven = false, departmentGiven = false;
    bool passwordGiven = false, departmentPasswordGiven = false;

    bool Given() const { return userGiven || departmentGiven || passwordGiven || departmentPasswordGiven; }
    void Wipe();
};

// A password file's first line (its line end left out), its bytes wiped
// from the text it came in; false with the reason.
bool TakePassword(std::string &bytes, std::u16string &password, std::string &why);

// Answers the dialogs the driver opens while printing that nothing else
// answers (the platform's handler of any dialog): the login from the
// answer given, every other dialog left to its Cancel and noted.
void AnswerDriverDialogs(LoginAnswer &login);
// One such dialog (a handler that found another dialog than its own hands
// it on).
void AnswerDriverDialog(HWND dlg);
// Whether the driver asked for the login.
bool LoginAsked();
// What the driver asked that went unanswered, for a refused document's
// message: ": the driver asked ..." with what to give, or nothing.
std::string Unanswered();

}  // namespace printhost
