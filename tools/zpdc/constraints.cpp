// Description compiler: the constraint file PDUICORE.ZPD.
#include "compiler.h"

#include <cstring>

namespace zpdc {

namespace {

// One parsed rule, kept until all rules are known and the shared arrays can be sized. Empty subjV
// or targV means that the rule names no value there.
struct RuleOut {
    uint32_t type = 0;
    std::u16string subjF, subjV, targF, targV;
    std::vector<std::pair<std::u16string, std::pair<std::u16string, uint32_t>>> conds;
    // The expression in postfix order. A token is the index of a condition in this rule's own
    // conds, counted from 0, or one of the CONSTR_TOK codes.
    std::vector<int32_t> tokens;
    std::vector<std::pair<uint32_t, uint32_t>> actions;
};

// Recursive descent parser: Or calls And, And calls Factor, and Factor calls Cond or, inside
// parentheses, Or again, so && binds tighter than ||. Operators are written behind their operands:
// A==1||B==2&&C==3 gives 0 1 2 AND OR. The caller must check that the whole text was used.
struct ExprParser {
    const Where &at;
    std::string s;
    size_t i = 0;
    RuleOut &r;
    Ctx &c;
    // depth follows the number of values an evaluation of the tokens would hold on its stack;
    // maxDepth keeps the peak, which ConstraintFile checks.
    int depth = 0, maxDepth = 0;
    // Parentheses nest at most this deep; a deeper expression is refused
    // before it can exhaust the stack (its evaluation needs no more than 20
    // stack slots anyway).
    static const int kMaxParens = 32;
    int parens = 0;
    void Blank()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            i++;
    }
    // Skips blanks even when t does not follow, but moves past t only on a match, so callers can
    // try one operator after another.
    bool Eat(const char *t)
    {
        Blank();
        size_t n = strlen(t);
        if (s.compare(i, n, t) == 0) {
            i += n;
            return true;
        }
        return false;
    }
    void Push()
    {
        if (++depth > maxDepth)
            maxDepth = depth;
    }
    // A quoted token may hold blanks and operator characters and may be empty; an unquoted one
    // ends at the first of them and needs at least one character.
    std::string Token()
    {
        Blank();
        if (i < s.size() && s[i] == '"') {
            size_t from = ++i;
            while (i < s.size() && s[i] != '"')
                i++;
            if (i >= s.size())
                at.Fail("constraint expression does not parse: missing closing quote");
            // i is the closing quote when the length is taken, and steps behind it afterwards.
            return s.substr(from, i++ - from);
        }
        size_t from = i;
        while (i < s.size() && !strchr(" \t()=!<>&|", s[i]))
            i++;
        if (from == i)
            at.Fail("constraint expression does not parse: a feature or value was expected at '" + s.substr(i) + "'");
        return s.substr(from, i - from);
    }
    void Cond()
    {
        std::string f = Token();
        uint32_t op;
        // The two-character operators must be tried before < and >. Otherwise "<=" would match as
        // "<" and the value would then fail to parse at "=".
        if (Eat("=="))
            op = CONSTR_OP_EQ;
        else if (Eat("!="))
            op = CONSTR_OP_NE;
        else if (Eat("<="))
            op = CONSTR_OP_LE;
        else if (Eat(">="))
            op = CONSTR_OP_GE;
        else if (Eat("<"))
            op = CONSTR_OP_LT;
        else if (Eat(">"))
            op = CONSTR_OP_GT;
        else
            at.Fail("constraint expression does not parse: an operator was expected after '" + f + "'");
        std::string v = Token();
        r.conds.push_back({c.Text(at, f, 31, "constraint feature"), {c.Text(at, v, 31, "constraint value"), op}});
        // The condition was just added, so its index is the size less one; the first condition
        // gives token 0.
        r.tokens.push_back((int32_t)r.conds.size() - 1);
        Push();
    }
    void Factor()
    {
        if (Eat("(")) {
            // Counts the parentheses open at this point: it goes down again at the matching ')',
            // so groups side by side do not add up. Level 32 passes, level 33 is refused before Or
            // is called again.
            if (++parens > kMaxParens)
                at.Fail("constraint expression nested deeper than " + std::to_string(kMaxParens) + " parentheses");
            Or();
            if (!Eat(")"))
                at.Fail("constraint expression does not parse: missing ')'");
            parens--;
        } else {
            Cond();
        }
    }
    void And()
    {
        Factor();
        while (Eat("&&")) {
            Factor();
            r.tokens.push_back(CONSTR_TOK_AND);
            // The operator takes two values and leaves one. A chain such as A && B && C becomes 0
            // 1 AND 2 AND and so needs no more than two slots.
            depth--;
        }
    }
    void Or()
    {
        And();
        while (Eat("||")) {
            And();
            r.tokens.push_back(CONSTR_TOK_OR);
            depth--;
        }
    }
};

} // namespace

// Works in two stages: each rule is parsed and checked into a RuleOut, then the rules are written
// as four arrays behind the header. The arrays can be sized only when all rules have been read.
void Ctx::ConstraintFile()
{
    if (!src.sections.empty())
        src.sections[0].at.Fail("the constraint file has no sections");
    // One list for each rule type. They are joined in this order below, so the file holds the
    // depend rules first, then prohibit, hint and perpage, each in source order.
    std::vector<RuleOut> groups[4];
    for (auto &rule : src.rules) {
        const Where &at = rule.at;
        RuleOut r;
        std::string t = rule.text;
        // type
        size_t p = t.find_first_not_of(" \t");
        if (p == std::string::npos)
            at.Fail("rule type expected");
        size_t q = t.find_first_of(" \t", p);
        std::string type = t.substr(p, q == std::string::npos ? std::string::npos : q - p);
        int gi;
        if (type == "depend")
            gi = 0;
        else if (type == "prohibit")
            gi = 1;
        else if (type == "hint")
            gi = 2;
        else if (type == "perpage")
            gi = 3;
        else
            at.Fail("unknown rule type '" + type + "'");
        // Relies on the four rule codes following one another from CONSTR_RULE_DEPEND in the order
        // of gi.
        r.type = CONSTR_RULE_DEPEND + gi;
        // The blank behind the type stays in rest, because the search for " if " needs one in
        // front. A rule that is just a type leaves rest empty and fails there.
        std::string rest = q == std::string::npos ? "" : t.substr(q);
        size_t ifAt = rest.find(" if ");
        if (ifAt == std::string::npos)
            at.Fail("constraint rule without 'if'");
        std::string head = rest.substr(0, ifAt);
        std::string tail = rest.substr(ifAt + 4);
        size_t doAt = tail.find(" do ");
        if (doAt == std::string::npos)
            at.Fail("constraint rule without 'do'");
        std::string expr = tail.substr(0, doAt);
        std::string acts = tail.substr(doAt + 4);
        // subject= target=
        std::string subj, targ;
        size_t k = 0;
        while (k < head.size()) {
            size_t a = head.find_first_not_of(" \t", k);
            if (a == std::string::npos)
                break;
            size_t b = head.find_first_of(" \t", a);
            std::string w = head.substr(a, b == std::string::npos ? std::string::npos : b - a);
            if (w.compare(0, 8, "subject=") == 0)
                subj = w.substr(8);
            else if (w.compare(0, 7, "target=") == 0)
                targ = w.substr(7);
            else
                at.Fail("unexpected '" + w + "' before 'if'");
            k = b == std::string::npos ? head.size() : b;
        }
        if (subj.empty())
            at.Fail("constraint rule without subject");
        // subject=Duplex=On leaves "Duplex=On" here, split into feature Duplex and value On.
        // Without a second '=' the whole word is the feature and subjV stays empty.
        size_t eq = subj.find('=');
        r.subjF = Text(at, subj.substr(0, eq), 31, "subject feature");
        if (eq != std::string::npos)
            r.subjV = Text(at, subj.substr(eq + 1), 31, "subject value");
        // The target shares the subject's feature, also when no target is given; targV then stays
        // empty.
        r.targF = r.subjF;
        if (!targ.empty()) {
            size_t te = targ.find('=');
            r.targV = Text(at, te == std::string::npos ? targ : targ.substr(te + 1), 31, "target value");
        }
        // The braces fill at, s, i, r and c in the order they are declared, so moving those
        // members in ExprParser means changing this line too.
        ExprParser ep{at, expr, 0, r, *this};
        ep.Or();
        ep.Blank();
        // Or stops without complaint at the first text it cannot use: for "A==1 B==2" it returns
        // in front of B. Trailing blanks are skipped first so that they do not count as a rest.
        if (ep.i != ep.s.size())
            at.Fail("constraint expression does not parse at '" + ep.s.substr(ep.i) + "'");
        if (ep.maxDepth > 20)
            at.Fail("constraint expression needs more than 20 stack slots");
        // Added after parsing, so the end mark is part of nTokens but takes no stack slot.
        r.tokens.push_back(CONSTR_TOK_END);
        // actions
        size_t a = 0;
        while (a < acts.size()) {
            size_t b = acts.find(',', a);
            std::string w = acts.substr(a, b == std::string::npos ? std::string::npos : b - a);
            a = b == std::string::npos ? acts.size() : b + 1;
            size_t s0 = w.find_first_not_of(" \t"), s1 = w.find_last_not_of(" \t");
            if (s0 == std::string::npos)
                at.Fail("empty action");
            w = w.substr(s0, s1 - s0 + 1);
            std::string name = w, arg;
            size_t lp = w.find('(');
            // For change(12), lp is 6 and the size 10, so arg is the 10 - 6 - 2 = 2 characters
            // "12". Without parentheses arg stays empty.
            if (lp != std::string::npos) {
                if (w.back() != ')')
                    at.Fail("action '" + w + "' does not parse");
                name = w.substr(0, lp);
                arg = w.substr(lp + 1, w.size() - lp - 2);
            }
            uint32_t code;
            if (name == "disable")
                code = CONSTR_ACT_DISABLE;
            else if (name == "change")
                code = CONSTR_ACT_CHANGEMSG;
            else if (name == "prohibit")
                code = CONSTR_ACT_PROHIBIT;
            else if (name == "stopicon")
                code = CONSTR_ACT_STOPICON;
            else if (name == "evaluate")
                code = CONSTR_ACT_EVALUATE;
            else
                at.Fail("unknown action '" + name + "'");
            uint32_t param = 0;
            if (code == CONSTR_ACT_DISABLE) {
                if (!arg.empty())
                    at.Fail("disable takes no message row");
            } else {
                char *end = nullptr;
                long v = strtol(arg.c_str(), &end, 10);
                // strtol turns an empty text into 0, so arg is tested by itself; *end catches
                // characters behind the number. A number too large for long comes back as the
                // largest long and fails the range test.
                if (arg.empty() || *end || v < 0 || v > 998)
                    at.Fail("action " + name + " needs a message row 0..998");
                param = (uint32_t)v;
            }
            r.actions.push_back({code, param});
        }
        // Both counts are stored in a BYTE of the rule record, so a larger one would wrap around.
        if (r.conds.size() > 255 || r.actions.size() > 255)
            at.Fail("more than 255 conditions or actions in one rule");
        if (r.type == CONSTR_RULE_PROHIBIT && r.targV.empty())
            at.Fail("prohibit rule without a target option");
        if (r.type == CONSTR_RULE_HINT) {
            bool ev = false;
            for (auto &ac : r.actions)
                ev |= ac.first == CONSTR_ACT_EVALUATE;
            if (!ev)
                at.Fail("hint rule without evaluate");
        }
        groups[gi].push_back(r);
    }
    std::vector<RuleOut> rules;
    for (auto &g : groups)
        rules.insert(rules.end(), g.begin(), g.end());
    // Conditions, tokens and actions of all rules share one array each, so the totals are needed
    // before anything is allocated.
    size_t nc = 0, nt = 0, na = 0;
    for (auto &r : rules) {
        nc += r.conds.size();
        nt += r.tokens.size();
        na += r.actions.size();
    }
    CONSTRHEADER h = {};
    // First allocation, hence offset 0, where the header is placed below.
    img.Alloc(sizeof h);
    size_t ra = img.Alloc(sizeof(CONSTRRULEFILE) * rules.size());
    size_t ca = img.Alloc(sizeof(CONSTRCOND) * nc);
    size_t ta = img.Alloc(sizeof(DWORD) * nt);
    size_t aa = img.Alloc(sizeof(CONSTRACTION) * na);
    h.nRules = (LONG)rules.size();
    h.dwRules = (DWORD)ra;
    h.nConds = (DWORD)nc;
    h.dwConds = (DWORD)ca;
    h.nTokens = (DWORD)nt;
    h.dwTokens = (DWORD)ta;
    h.nActions = (DWORD)na;
    h.dwActions = (DWORD)aa;
    if (!src.versionKey.empty()) {
        PutChars(h.szVerKey, Ansi(src.versionAt, src.versionKey, sizeof h.szVerKey - 1, "version key"));
        // Ansi refuses a text that would not fit the field; one that fits but exceeds 31
        // characters just gets a warning.
        std::string v = Ansi(src.versionAt, src.versionValue, sizeof h.szVerValue - 1, "version text");
        if (v.size() > 31)
            Warn(src.versionAt, "version text longer than 31 characters is cut");
        PutChars(h.szVerValue, v);
    }
    // Texts in this file stand in fixed fields, not in the string pool, so each record can be
    // placed as soon as it is filled.
    img.Put(0, h);
    // These run on over all rules and must not be reset. The rule records are given counts but no
    // offsets: after a first rule with 2 conditions, the 3 of the second stand at 2 to 4. The
    // order of writing must therefore match the order of the rules.
    size_t ci = 0, ti = 0, ai = 0;
    for (size_t k = 0; k < rules.size(); k++) {
        auto &r = rules[k];
        // Zeroed for each rule, because PutWide writes no terminator.
        CONSTRRULEFILE rf = {};
        rf.nType = r.type;
        rf.nConds = (BYTE)r.conds.size();
        rf.nTokens = (LONG)r.tokens.size();
        PutWide(rf.subject.szFeature, r.subjF);
        PutWide(rf.subject.szValue, r.subjV);
        PutWide(rf.target.szFeature, r.targF);
        PutWide(rf.target.szValue, r.targV);
        rf.nActions = (BYTE)r.actions.size();
        img.Put(ra + sizeof rf * k, rf);
        for (auto &cd : r.conds) {
            CONSTRCOND c = {};
            PutWide(c.szFeature, cd.first);
            PutWide(c.szValue, cd.second.first);
            c.nOperator = cd.second.second;
            img.Put(ca + sizeof c * ci++, c);
        }
        // Written unchanged: condition numbers still count from 0 within their rule, not from the
        // start of the shared array.
        for (auto tk : r.tokens)
            img.U32(ta + sizeof(DWORD) * ti++, (uint32_t)tk);
        for (auto &ac : r.actions) {
            CONSTRACTION a = {ac.first, ac.second};
            img.Put(aa + sizeof a * ai++, a);
        }
    }
}

} // namespace zpdc
