// Fuzz target for the client character sets. The first two bytes choose a
// pair of sets, the rest is text. Whatever a set reads must be written back
// byte for byte and read back the same in the other set of the pair, unless
// the converter refuses with its error; text our UTF-8 check takes must be
// exactly what a plain re-encoding of its code points gives.
#include "ociapi/CharacterSets.h"
#include "ociapi/TextConverter.h"
#include "ociapi/UnicodeForms.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fault(const char* what, const oci::CharacterSet& set) {
    std::fprintf(stderr, "charset fault: %s (%.*s)\n", what, int(set.name.size()), set.name.data());
    std::abort();
}

oci::TextConverter& converter(std::size_t index) {
    static std::vector<std::unique_ptr<oci::TextConverter>> open = [] {
        std::vector<std::unique_ptr<oci::TextConverter>> all;
        for (const oci::CharacterSet& set : oci::characterSets())
            all.push_back(std::make_unique<oci::TextConverter>(set));
        return all;
    }();
    return *open[index % open.size()];
}

// Well-formed UTF-8 re-encodes to itself, code point by code point.
void checkUtf8(std::string_view text, oci::UnicodeForm form, const oci::CharacterSet& set) {
    if (oci::firstIllFormed(text, form))
        return;
    std::string again;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const auto cp = oci::nextCodePoint(text, pos, form);
        if (!cp || pos <= start || *cp > 0x10FFFF)
            fault("well-formed text without a code point", set);
        if (form == oci::UnicodeForm::Utf8 && *cp >= 0xD800 && *cp <= 0xDFFF)
            fault("surrogate read from UTF-8", set);
        oci::appendUtf8(again, *cp);
    }
    if (form == oci::UnicodeForm::Utf8 && again != text)
        fault("UTF-8 check took a form that re-encodes differently", set);
}

// `utf8` into `set` and back: exact, or refused.
void sendAndReturn(oci::TextConverter& c, const std::string& utf8) {
    std::string client;
    try {
        client = c.encode(utf8);
    } catch (const oci::ConversionError&) {
        return;
    }
    std::string back;
    try {
        back = c.decode(client);
    } catch (const oci::ConversionError&) {
        fault("sent text cannot be read back", c.characterSet());
    }
    if (back != utf8)
        fault("sent text reads back changed", c.characterSet());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    oci::TextConverter& from = converter(data[0]);
    oci::TextConverter& to = converter(data[1]);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    checkUtf8(text, oci::UnicodeForm::Utf8, from.characterSet());
    checkUtf8(text, oci::UnicodeForm::Cesu8, from.characterSet());

    // The input as this system's own text, sent in either set.
    sendAndReturn(from, text);
    sendAndReturn(to, text);

    // The input as client text of `from`.
    std::string utf8;
    try {
        utf8 = from.decode(text);
    } catch (const oci::ConversionError&) {
        return 0;
    }
    if (oci::firstIllFormed(utf8, oci::UnicodeForm::Utf8))
        fault("read text is not well-formed UTF-8", from.characterSet());
    std::string again;
    try {
        again = from.encode(utf8);
    } catch (const oci::ConversionError&) {
        fault("read text cannot be written back", from.characterSet());
    }
    if (again != text)
        fault("read text is written back changed", from.characterSet());
    sendAndReturn(to, utf8);
    return 0;
}
