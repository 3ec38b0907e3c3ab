// The team report's JSON form: what we write reads back, what other senders may write is
// read, and what a damaged or hostile message holds is refused with its reason.

#include "team/TeamReport.h"

#include <gtest/gtest.h>

namespace marvenna::team {
namespace {

// Checks that the JSON writer and reader of a team report agree, and that the reader is strict
// with text from elsewhere. One fixed report is compared with its exact JSON, then sent through
// encoding and decoding beside a second one with awkward characters. A table of raw messages pairs
// each text with its verdict and the first words of the reason. The rule for names is finally
// tried on its own, apart from any message.
TeamReport Alpha() {
    return TeamReport{"Alpha 2", "2027-01-01T10:14:00Z", 48.318401, 10.4527, 516, 258, 177};
}

TEST(TeamReport, WrittenAsJsonAndReadBack) {
    EXPECT_EQ(EncodeTeamReport(Alpha()),
              "{\"name\":\"Alpha 2\",\"time\":\"2027-01-01T10:14:00Z\",\"lat\":48.318401,"
              "\"lon\":10.452700,\"altitude\":516,\"course\":258,\"speed\":177}");
    // The quotes and the backslash have to be escaped for the JSON to stay well formed. The byte
    // 0x01 makes the name one the reader refuses, so this report never reaches the comparison
    // below.
    const TeamReport odd{"Ä \"q\" \\ \x01", "", -90.0, -180.0, -400, 0, 0};
    std::string why;
    for (const TeamReport& r : {Alpha(), odd}) {
        const std::string json = EncodeTeamReport(r);
        const std::optional<TeamReport> back = DecodeTeamReport(json, why);
        if (r.name.find('\x01') != std::string::npos) {
            EXPECT_FALSE(back.has_value()) << json;  // written escaped, refused on reading
            continue;
        }
        ASSERT_TRUE(back.has_value()) << json << ": " << why;
        // Exact equality holds for the coordinates because they have at most six decimals, as many
        // as are written; a seventh would be lost on the way.
        EXPECT_EQ(*back, r);
    }
}

TEST(TeamReport, MessagesOfOtherSendersAndDamagedOnes) {
    struct Case {
        const char* legend;
        std::string message;
        bool taken;
        const char* why;  // when refused: the start of the reason
    };
    // Some reasons follow from where reading stops: in 01 the number ends after the 0, so the 1
    // stands where a comma or brace is due, and 1e999 is well formed but beyond a double.
    const Case cases[] = {
        {"a nested value is refused, wherever it stands",
         " {\"lon\" : 10.5, \"x\":[], \"lat\":-33.9e0,\"name\":\"B\"}\r\n", false, "a value"},
        {"unknown keys of every flat kind",
         "{\"lat\":1,\"lon\":2,\"name\":\"B\",\"x\":null,"
         "\"y\":true,\"z\":\"s\",\"w\":-0.5E+2}",
         true, ""},
        {"escapes and a surrogate pair", "{\"lat\":1,\"lon\":2,\"name\":\"\\u00c4\\ud83d\\ude00\"}",
         true, ""},
        {"a lone surrogate", "{\"lat\":1,\"lon\":2,\"name\":\"\\ud83d\"}", false, "a value"},
        {"not an object", "[1,2]", false, "not a JSON object"},
        {"empty", "", false, "not a JSON object"},
        {"cut short", "{\"lat\":1,\"lon\":2,\"name\":\"B\"", false, "no ','"},
        {"more after the object", "{\"lat\":1,\"lon\":2,\"name\":\"B\"}x", false, "more after"},
        {"a key twice", "{\"lat\":1,\"lat\":2,\"lon\":2,\"name\":\"B\"}", false, "the key"},
        {"no name", "{\"lat\":1,\"lon\":2}", false, "no name"},
        {"latitude beyond the pole", "{\"lat\":90.5,\"lon\":2,\"name\":\"B\"}", false, "\"lat\""},
        {"latitude as text", "{\"lat\":\"1\",\"lon\":2,\"name\":\"B\"}", false, "\"lat\""},
        {"a number JSON does not allow", "{\"lat\":01,\"lon\":2,\"name\":\"B\"}", false, "no ','"},
        {"infinity by its exponent", "{\"lat\":1e999,\"lon\":2,\"name\":\"B\"}", false, "a value"},
        {"course of 400", "{\"lat\":1,\"lon\":2,\"name\":\"B\",\"course\":400}", false,
         "\"course\""},
        {"a name too long", "{\"lat\":1,\"lon\":2,\"name\":\"" + std::string(33, 'n') + "\"}",
         false, "\"name\""},
        {"a name with a control character", "{\"lat\":1,\"lon\":2,\"name\":\"a\\nb\"}", false,
         "\"name\""},
        {"a name of no UTF-8", "{\"lat\":1,\"lon\":2,\"name\":\"\xff\"}", false, "\"name\""},
        {"a time of another shape", "{\"lat\":1,\"lon\":2,\"name\":\"B\",\"time\":\"10:14\"}",
         false, "\"time\""},
        {"a raw control byte in a string", "{\"lat\":1,\"lon\":2,\"name\":\"a\tb\"}", false,
         "a value"},
        {"too long",
         "{\"lat\":1,\"lon\":2,\"name\":\"B\",\"pad\":\"" + std::string(1024, ' ') + "\"}", false,
         "longer than 1024"},
    };
    for (const Case& c : cases) {
        std::string why;
        const std::optional<TeamReport> r = DecodeTeamReport(c.message, why);
        EXPECT_EQ(r.has_value(), c.taken) << c.legend << ": " << why;
        if (!c.taken) {
            // A search that may match only at position 0 is a prefix test, so the rest of the
            // reason may be reworded freely.
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.legend << ": " << why;
        }
    }
    std::string why;
    const std::optional<TeamReport> pair =
        DecodeTeamReport("{\"lat\":1,\"lon\":2,\"name\":\"\\u00c4\\ud83d\\ude00\"}", why);
    ASSERT_TRUE(pair.has_value());
    // U+00C4 becomes C3 84. The surrogates combine to 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600,
    // one character of four bytes, F0 9F 98 80.
    EXPECT_EQ(pair->name, "\xC3\x84\xF0\x9F\x98\x80");
}

TEST(TeamReport, NamesThatMayNameADevice) {
    // The last name has 32 characters, the longest taken; the last of the bad ones below has 33.
    for (const char* good : {"A", "Alpha 2", "Ä-1", "12345678901234567890123456789012"})
        EXPECT_TRUE(IsTeamName(good)) << good;
    for (const char* bad :
         {"", "a/b", "a+", "#", "a\tb", "\xff", "123456789012345678901234567890123"})
        EXPECT_FALSE(IsTeamName(bad)) << bad;
}

}  // namespace
}  // namespace marvenna::team
