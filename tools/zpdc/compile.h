// Description compiler: source to binary, binary to readable text.
#pragma once
#include "source.h"

namespace zpdc {

struct Options {
    bool strict = false; // warnings become errors
};

// Compiles a parsed source into the bytes of its file.  Throws SourceError.
std::vector<uint8_t> Compile(Source &src, const Options &opt);

// Writes a readable listing of a compiled file; false when it is none of
// the four kinds or cannot be walked.
bool Dump(const std::vector<uint8_t> &bytes, std::string *out);

// Form codes kept in the section header's unread bytes (+36), record size at +40.
enum FormCode : uint32_t {
    kFormEntries = 1, kFormPairs, kFormLongPairs, kFormValue,
    kFormOption = 10, kFormTrayType, kFormOutSize, kFormPaper, kFormResolution, kFormShort, kFormWatermark,
    kFormSupply, kFormMachine, kFormFontFilter, kFormFontSub, kFormColorCmd, kFormCountry, kFormUnits,
    kFormCommands = 30,
};

const char *FormName(uint32_t code);
uint32_t FormCodeOf(const std::string &name);

} // namespace zpdc
