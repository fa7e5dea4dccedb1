// Description compiler: source to the bytes of one of the four files.
#include "compiler.h"

namespace zpdc {

std::vector<uint8_t> Compile(Source &src, const Options &opt)
{
    Ctx c{src, opt, {}};
    if (src.kind == "PDCMDSET")
        c.CommandFile();
    else if (src.kind == "PDUICORE")
        c.ConstraintFile();
    else {
        if (!src.rules.empty())
            src.rules[0].at.Fail("rules belong in PDUICORE");
        if (src.kind == "PDCOMMON")
            for (auto &s : src.sections)
                if (!NameEq(s.name, "Version"))
                    c.Warn(s.at, "section [" + s.name + "] of PDCOMMON is read by nobody");
        c.Container();
    }
    return c.img.b;
}

} // namespace zpdc
