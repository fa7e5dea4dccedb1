// printhost's answers to the dialogs the driver opens while printing: the
// login, found and filled by the texts a person reads on it, and a note of
// what went unanswered.
#include "driverdialogs.h"
#include "printhost.h"

#include "pdplat/testapi.h"

#include <cstring>
#include <string>
#include <vector>

namespace printhost {

namespace {

struct Dialogs {
    LoginAnswer *login = nullptr;
    int loginAsked = 0;
    std::vector<std::string> unanswered;
};
// The run prints one document on this thread: one set of answers.
Dialogs g_dialogs;

std::u16string TextOf(HWND w)
{
    WCHAR buf[600] = {};
    GetWindowTextW(w, buf, 600);
    return buf;
}

std::u16string ClassOf(HWND w)
{
    WCHAR cls[64] = {};
    GetClassNameW(w, cls, 64);
    return cls;
}

bool IsClass(HWND w, const char16_t *cls)
{
    return lstrcmpiW(ClassOf(w).c_str(), cls) == 0;
}

// A text as a person reads it: no mnemonic ampersand, no colon at the end.
std::u16string Shown(const std::u16string &t)
{
    std::u16string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == u'&' && i + 1 < t.size())
            ++i;
        else if (t[i] == u'&')
            continue;
        out += t[i];
    }
    while (!out.empty() && (out.back() == u':' || out.back() == u' '))
        out.pop_back();
    return out;
}

bool Usable(HWND w)
{
    return IsWindowVisible(w) && IsWindowEnabled(w);
}

// A field of the dialog and the label a person reads before it.
struct Field {
    HWND edit;
    std::u16string label;
};

BOOL CALLBACK Collect(HWND w, LPARAM lp)
{
    ((std::vector<HWND> *)lp)->push_back(w);
    return TRUE;
}

std::vector<HWND> Controls(HWND dlg)
{
    std::vector<HWND> all;
    EnumChildWindows(dlg, Collect, (LPARAM)&all);
    return all;
}

// The text fields a person sees, in the dialog's order, each with the label
// just before it (greyed ones too: a choice on the dialog may open them).
std::vector<Field> Fields(HWND dlg)
{
    std::vector<Field> out;
    for (HWND w : Controls(dlg)) {
        if (!IsClass(w, u"Edit") || !IsWindowVisible(w) || (GetWindowLongW(w, GWL_STYLE) & ES_READONLY))
            continue;
        HWND prev = GetWindow(w, GW_HWNDPREV);
        out.push_back({w, prev && IsClass(prev, u"Static") ? Shown(TextOf(prev)) : std::u16string()});
    }
    return out;
}

// The button labelled so, usable.
HWND Button(HWND dlg, const char16_t *label)
{
    for (HWND w : Controls(dlg))
        if (IsClass(w, u"Button") && Usable(w) && Shown(TextOf(w)) == label)
            return w;
    return nullptr;
}

// What a dialog asks, as a person reads it: its caption, the choices of its
// radio buttons and the fields open to typing.
std::string Asked(HWND dlg, const std::vector<Field> &fields)
{
    std::string choices, typed;
    for (HWND w : Controls(dlg)) {
        const LONG type = GetWindowLongW(w, GWL_STYLE) & BS_TYPEMASK;
        if (IsClass(w, u"Button") && Usable(w) && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON))
            choices += (choices.empty() ? "" : " or ") + EncodeUtf8(Shown(TextOf(w)));
    }
    for (const Field &f : fields)
        if (Usable(f.edit))
            typed += (typed.empty() ? "" : ", ") + (f.label.empty() ? std::string("a field without a label")
                                                                    : EncodeUtf8(f.label));
    const std::string what = choices + (!choices.empty() && !typed.empty() ? "; " : "") + typed;
    return "\"" + EncodeUtf8(TextOf(dlg)) + "\"" + (what.empty() ? std::string() : " (" + what + ")");
}

// The message boxes shown since the index-th, as the dialog's reason.
std::string BoxesSince(DWORD first)
{
    std::string out;
    for (DWORD i = first; i < PdGetMessageBoxCount(); ++i) {
        PDMESSAGEBOXLOG box = {};
        if (PdGetMessageBox(i, &box))
            out += (out.empty() ? "" : "; ") + std::string("\"") + EncodeUtf8(box.pText ? box.pText : u"") + "\"";
    }
    return out;
}

void Type(HWND field, const std::u16string &text)
{
    PdTestClickControl(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
    PdTestKey(VK_DELETE, 0);
    if (!text.empty())
        PdTestType(text.c_str());
    PdTestPump();
}

// The login's fields: the user's name and password, the department's name
// and password, told apart by the label of the name before each password.
struct LoginFields {
    HWND user = nullptr, password = nullptr, department = nullptr, departmentPassword = nullptr;
};

LoginFields Login(const std::vector<Field> &fields)
{
    LoginFields f;
    HWND *lastName = nullptr;
    for (const Field &x : fields) {
        if (x.label == u"User Name") {
            f.user = x.edit;
            lastName = &f.user;
        } else if (x.label == u"Department Name") {
            f.department = x.edit;
            lastName = &f.department;
        } else if (x.label == u"Password" && lastName == &f.user && !f.password) {
            f.password = x.edit;
        } else if (x.label == u"Password" && lastName == &f.department && !f.departmentPassword) {
            f.departmentPassword = x.edit;
        }
    }
    return f;
}

bool IsLogin(const std::vector<Field> &fields)
{
    const LoginFields f = Login(fields);
    return (f.user && f.password) || (f.department && f.departmentPassword);
}

// The login answered: Registered User chosen when a name is given, each
// field the dialog asks for typed, then OK.  A field the answer leaves out
// that the dialog shows empty is the question that went unanswered: the
// dialog gets its Cancel.
void AnswerLogin(HWND dlg)
{
    Dialogs &d = g_dialogs;
    LoginAnswer &a = *d.login;
    if (++d.loginAsked > 1) {
        // Asked again after the answer: the device refused it.
        d.unanswered.push_back("the login " + Asked(dlg, Fields(dlg)) +
                               " again after printhost's answer, which the printer did not take");
        return;
    }
    if (!a.Given()) {
        d.unanswered.push_back("for the login " + Asked(dlg, Fields(dlg)) +
                               ", which printhost was not given: give it with --login USER and "
                               "--login-password-file FILE (--department NAME and --department-password-file FILE "
                               "for a department)");
        return;
    }
    if (HWND registered = Button(dlg, u"Registered User"); registered && a.userGiven &&
                                                             SendMessageW(registered, BM_GETCHECK, 0, 0) != BST_CHECKED)
        PdTestClickControl(registered);
    const std::vector<Field> fields = Fields(dlg);
    const LoginFields f = Login(fields);
    struct Slot {
        HWND field;
        bool given;
        const std::u16string &text;
        const char *option;
    } const slots[] = {
        {f.user, a.userGiven, a.user, "--login USER"},
        {f.password, a.passwordGiven, a.password, "--login-password-file FILE"},
        {f.department, a.departmentGiven, a.department, "--department NAME"},
        {f.departmentPassword, a.departmentPasswordGiven, a.departmentPassword, "--department-password-file FILE"},
    };
    std::string missing;
    for (const Slot &s : slots)
        if (s.field && Usable(s.field) && !s.given && GetWindowTextLengthW(s.field) == 0)
            missing += (missing.empty() ? "" : ", ") + std::string(s.option);
    if (!missing.empty()) {
        d.unanswered.push_back("for the login " + Asked(dlg, fields) + ", which printhost was given only in part: "
                               "give also " + missing);
        return;
    }
    for (const Slot &s : slots)
        if (s.field && Usable(s.field) && s.given)
            Type(s.field, s.text);
    HWND ok = GetDlgItem(dlg, IDOK);
    if (!ok || !Usable(ok)) {
        d.unanswered.push_back("for the login " + Asked(dlg, fields) + ", whose OK cannot be pressed");
        return;
    }
    const DWORD boxes = PdGetMessageBoxCount();
    PdTestClickControl(ok);
    PdTestPump();
    if (IsWindow(dlg) && IsWindowVisible(dlg)) {
        const std::string why = BoxesSince(boxes);
        d.unanswered.push_back("for the login " + Asked(dlg, fields) + ", which did not take printhost's answer" +
                               (why.empty() ? std::string() : ": " + why));
    }
}

void OnDriverDialog(HWND dlg, void *)
{
    AnswerDriverDialog(dlg);
}

}  // namespace

void LoginAnswer::Wipe()
{
    for (std::u16string *s : {&password, &departmentPassword}) {
        volatile char16_t *p = s->data();
        for (size_t i = 0; i < s->size(); ++i)
            p[i] = 0;
        s->clear();
    }
}

bool TakePassword(std::string &bytes, std::u16string &password, std::string &why)
{
    const size_t end = bytes.find_first_of("\r\n");
    std::string err;
    bool ok = DecodeUtf8Range(bytes, Utf8Bom(bytes), end == std::string::npos ? bytes.size() : end, &password, err);
    if (!ok)
        why = "the password is not UTF-8 text";
    volatile char *p = bytes.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        p[i] = 0;
    bytes.clear();
    return ok;
}

void AnswerDriverDialogs(LoginAnswer &login)
{
    g_dialogs = Dialogs();
    g_dialogs.login = &login;
    PdTestOnAnyDialog(OnDriverDialog, nullptr);
}

void AnswerDriverDialog(HWND dlg)
{
    const std::vector<Field> fields = Fields(dlg);
    if (g_dialogs.login && IsLogin(fields)) {
        AnswerLogin(dlg);
        g_dialogs.login->Wipe();
        return;
    }
    g_dialogs.unanswered.push_back(Asked(dlg, fields) + ", which printhost does not answer");
}

bool LoginAsked()
{
    return g_dialogs.loginAsked > 0;
}

std::string Unanswered()
{
    std::string out;
    for (const std::string &u : g_dialogs.unanswered)
        out += (out.empty() ? ": the driver asked " : "; it asked ") + u;
    return out;
}

}  // namespace printhost
