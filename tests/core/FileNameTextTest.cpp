// File names as the system gives them (bytes) go to wide text and back unchanged, and show
// their undecodable bytes as U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "core/Windows1252.h"

using namespace marvenna;

namespace {

// The bytes must survive the round trip exactly, while the shown form may lose them.
struct NameCase {
    const char* what;
    std::string bytes;
    std::u16string shown;
};

// Each undecodable byte gives its own U+FFFD: the cut sequence E2 82 shows two, not one for the
// whole sequence.
const NameCase NameCases[] = {
    {"ascii", "/tmp/a.pos", u"/tmp/a.pos"},
    {"two-byte UTF-8", "Z\xC3\xBCrich.pos", u"Z\u00FCrich.pos"},
    {"beyond the basic plane", "\xF0\x9F\x97\xBA.cal", u"\U0001F5FA.cal"},
    {"Latin-1 byte", "Z\xFCrich.pos", u"Z\uFFFDrich.pos"},
    {"cut sequence at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
    {"overlong slash", "a\xC0\xAF", u"a\uFFFD\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"lone continuation byte", "\x80x", u"\uFFFDx"},
};

}  // namespace

TEST(FileNameText, EveryByteStringComesBackAndShowsReplacements) {
    for (const NameCase& c : NameCases) {
        const std::u16string wide = WideFileName(c.bytes);
        EXPECT_EQ(ToUtf8(wide), c.bytes) << c.what;
        EXPECT_EQ(ShownFileName(wide), c.shown) << c.what;
    }
}

// Starts at 1 because a file name cannot contain a zero byte. From 128 up, no byte is valid UTF-8
// alone, so these take the undecodable path.
TEST(FileNameText, EveryLoneByteComesBack) {
    for (int b = 1; b < 256; ++b) {
        const std::string bytes(1, static_cast<char>(b));
        EXPECT_EQ(ToUtf8(WideFileName(bytes)), bytes) << b;
    }
}

// Just the surrogates that stand for undecodable bytes turn back into bytes. U+D800 and U+DC10 are
// not among them and become EF BF BD, the UTF-8 form of U+FFFD.
TEST(FileNameText, OtherLoneSurrogatesStayReplacedInUtf8) {
    EXPECT_EQ(ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(ToUtf8(u"\xDC10"), "\xEF\xBF\xBD");
}
