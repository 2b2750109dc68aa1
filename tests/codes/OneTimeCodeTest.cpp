/*
 * Checks how a one-time code key is read, what codes it gives, and how it is kept as a line in a
 * site's additional data. ReadOneTimeCodeKey turns a bare base32 seed or an otpauth URI into a key
 * or a problem, and CodeAt takes that key and a time, so no test depends on the clock. The
 * remaining tests work on text alone: OneTimeCodeValue finds the key, WithoutOneTimeCodeLine
 * removes it and WithOneTimeCodeLine writes it back. Those three have to agree on what counts as a
 * key line, or a key would change or be lost when a site is stored again.
 */
#include "OneTimeCode.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

// The seeds of the RFC 6238 test vectors, base32: "1234567890" repeated to
// 20, 32 and 64 bytes.
const char* const kSeedSha1 = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
// 32 bytes are 256 bits, which take 52 base32 characters and four of padding; the 20 bytes above
// fill 32 characters exactly and need none.
const char* const kSeedSha256 = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA====";
// 64 bytes take 103 characters and one of padding.
const char* const kSeedSha512 =
    "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3T"
    "QOJQGEZDGNA=";

struct VectorCase {
    const char* Name;
    const char* Algorithm;
    const char* Seed;
    // Wider than 32 bits, because the last vectors lie at 20000000000 seconds.
    long long Time;
    const char* Code;
};

class RfcVectors : public ::testing::TestWithParam<VectorCase> {};

// Each vector goes through the URI reader and then the code calculation, so a failure can come
// from either. The times 1111111109 and 1111111111 lie on both sides of a step: the first has 29
// seconds of its step behind it and 1 left, the second 1 behind it and 29 left.
TEST_P(RfcVectors, GiveTheListedCode)
{
    const VectorCase& c = GetParam();
    // The vectors list eight digits, while a URI without the parameter gives six. The padding goes
    // in unescaped, so the value of secret may itself contain equals signs.
    const wxString uri = wxString::Format("otpauth://totp/Test?secret=%s&algorithm=%s&digits=8",
                                          c.Seed, c.Algorithm);
    const KeyReading reading = ReadOneTimeCodeKey(uri);
    // Must stop here on a problem, since the key is dereferenced next.
    ASSERT_EQ(reading.Problem, KeyProblem::None);
    const auto code = CodeAt(*reading.Key, static_cast<std::time_t>(c.Time));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->Code, c.Code);
    EXPECT_EQ(code->SecondsLeft, 30 - static_cast<int>(c.Time % 30));
}

INSTANTIATE_TEST_SUITE_P(
    Appendix, RfcVectors,
    ::testing::Values(
        VectorCase{"Sha1At59", "SHA1", kSeedSha1, 59, "94287082"},
        VectorCase{"Sha256At59", "SHA256", kSeedSha256, 59, "46119246"},
        VectorCase{"Sha512At59", "SHA512", kSeedSha512, 59, "90693936"},
        VectorCase{"Sha1At1111111109", "SHA1", kSeedSha1, 1111111109, "07081804"},
        VectorCase{"Sha256At1111111109", "SHA256", kSeedSha256, 1111111109, "68084774"},
        VectorCase{"Sha512At1111111109", "SHA512", kSeedSha512, 1111111109, "25091201"},
        VectorCase{"Sha1At1111111111", "SHA1", kSeedSha1, 1111111111, "14050471"},
        VectorCase{"Sha256At1111111111", "SHA256", kSeedSha256, 1111111111, "67062674"},
        VectorCase{"Sha512At1111111111", "SHA512", kSeedSha512, 1111111111, "99943326"},
        VectorCase{"Sha1At1234567890", "SHA1", kSeedSha1, 1234567890, "89005924"},
        VectorCase{"Sha256At1234567890", "SHA256", kSeedSha256, 1234567890, "91819424"},
        VectorCase{"Sha512At1234567890", "SHA512", kSeedSha512, 1234567890, "93441116"},
        VectorCase{"Sha1At2000000000", "SHA1", kSeedSha1, 2000000000, "69279037"},
        VectorCase{"Sha256At2000000000", "SHA256", kSeedSha256, 2000000000, "90698825"},
        VectorCase{"Sha512At2000000000", "SHA512", kSeedSha512, 2000000000, "38618901"},
        VectorCase{"Sha1At20000000000", "SHA1", kSeedSha1, 20000000000LL, "65353130"},
        VectorCase{"Sha256At20000000000", "SHA256", kSeedSha256, 20000000000LL, "77737706"},
        VectorCase{"Sha512At20000000000", "SHA512", kSeedSha512, 20000000000LL, "47863826"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A key as given, the problem it has, and for a usable one its settings and
// the code at 59 s (SHA1 seed of the vectors unless the case says otherwise).
struct UriCase {
    const char* Name;
    const char* Value;
    KeyProblem Problem;
    // The cases with a problem leave out this field and those after it: the test returns before it
    // looks at them.
    CodeAlgorithm Algorithm = CodeAlgorithm::Sha1;
    int Digits = 6;
    int Period = 30;
    const char* CodeAt59 = "";
};

class KeyValues : public ::testing::TestWithParam<UriCase> {};

TEST_P(KeyValues, ReadAsTheyShould)
{
    const UriCase& c = GetParam();
    const KeyReading reading = ReadOneTimeCodeKey(wxString::FromUTF8(c.Value));
    EXPECT_EQ(reading.Problem, c.Problem);
    // A key comes back exactly when there is no problem, so callers may test either.
    EXPECT_EQ(reading.Key.has_value(), c.Problem == KeyProblem::None);
    if (!reading.Key) {
        // Every problem in the table needs a text to show.
        EXPECT_FALSE(KeyProblemMessage(c.Problem).empty());
        return;
    }
    EXPECT_EQ(reading.Key->Algorithm, c.Algorithm);
    EXPECT_EQ(reading.Key->Digits, c.Digits);
    EXPECT_EQ(reading.Key->Period, c.Period);
    // At 59 s a period of 30 is in step 1, but a period of 60 is still in step 0. That is why the
    // case with period=60 expects 84755224 and not the 94287082 of the vectors.
    const auto code = CodeAt(*reading.Key, 59);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->Code, c.CodeAt59);
}

// Shorter codes are the last digits of the longer one: 94287082 becomes 4287082 with seven digits
// and 287082 with six. Six to eight digits are accepted, five and nine refused. Case and spaces in
// a seed don't matter, whether a space is written plainly, as %20 or as a plus sign, and the
// SHA256 seed gives the same code without its padding as the vectors do with it.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyValues,
    ::testing::Values(
        UriCase{"BareSeed", "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", KeyProblem::None,
                CodeAlgorithm::Sha1, 6, 30, "287082"},
        UriCase{"BareSeedLowerCaseWithSpaces", "  gezd gnbv gy3t qojq gezd gnbv gy3t qojq ",
                KeyProblem::None, CodeAlgorithm::Sha1, 6, 30, "287082"},
        UriCase{"UriDefaults", "otpauth://totp/Shop:jane?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ",
                KeyProblem::None, CodeAlgorithm::Sha1, 6, 30, "287082"},
        UriCase{"UriEveryParameter",
                "otpauth://totp/Shop?issuer=Shop&secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"
                "&algorithm=SHA1&digits=8&period=60",
                KeyProblem::None, CodeAlgorithm::Sha1, 8, 60, "84755224"},
        UriCase{"UriLowerCaseSeedWithEscapedSpaces",
                "OTPAUTH://TOTP/Shop?secret=gezd%20gnbv%20gy3t%20qojq+gezdgnbvgy3tqojq",
                KeyProblem::None, CodeAlgorithm::Sha1, 6, 30, "287082"},
        UriCase{"UriSha256LowerCase",
                "otpauth://totp/x?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA"
                "&algorithm=sha256&digits=8",
                KeyProblem::None, CodeAlgorithm::Sha256, 8, 30, "46119246"},
        UriCase{"UriSevenDigits",
                "otpauth://totp/x?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=7",
                KeyProblem::None, CodeAlgorithm::Sha1, 7, 30, "4287082"},
        UriCase{"UriWithoutSecret", "otpauth://totp/Shop?issuer=Shop&digits=6",
                KeyProblem::NoSecret},
        UriCase{"UriEmptySecret", "otpauth://totp/Shop?secret=&digits=6", KeyProblem::NoSecret},
        UriCase{"Empty", "", KeyProblem::NoSecret},
        UriCase{"UriUnknownAlgorithm", "otpauth://totp/x?secret=GEZDGNBVGY3TQOJQ&algorithm=MD5",
                KeyProblem::UnknownAlgorithm},
        UriCase{"UriFiveDigits", "otpauth://totp/x?secret=GEZDGNBVGY3TQOJQ&digits=5",
                KeyProblem::BadDigits},
        UriCase{"UriNineDigits", "otpauth://totp/x?secret=GEZDGNBVGY3TQOJQ&digits=9",
                KeyProblem::BadDigits},
        UriCase{"UriZeroPeriod", "otpauth://totp/x?secret=GEZDGNBVGY3TQOJQ&period=0",
                KeyProblem::BadPeriod},
        UriCase{"UriCounterBased", "otpauth://hotp/x?secret=GEZDGNBVGY3TQOJQ&counter=1",
                KeyProblem::NotTimeBased},
        UriCase{"SeedNotBase32", "GEZDGNBV1!", KeyProblem::UndecodableSecret},
        UriCase{"UriSeedNotBase32", "otpauth://totp/x?secret=0189", KeyProblem::UndecodableSecret}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(KeyProblemMessages, NeverRepeatTheKey)
{
    // The digit 1 is not in the base32 alphabet, which makes this seed undecodable.
    const char* const seed = "ZZZZ1";
    const KeyReading reading = ReadOneTimeCodeKey(seed);
    ASSERT_EQ(reading.Problem, KeyProblem::UndecodableSecret);
    EXPECT_EQ(KeyProblemMessage(reading.Problem).Find(seed), wxNOT_FOUND);
}

struct LineCase {
    const char* Name;
    const char* Data;
    const char* Value;  // nullptr: none
    const char* Rest;   // the data without the line
};

class CodeLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(CodeLines, AreFoundAndTakenOut)
{
    const LineCase& c = GetParam();
    const auto value = OneTimeCodeValue(c.Data);
    // A missing key is an empty optional, not an empty string.
    ASSERT_EQ(value.has_value(), c.Value != nullptr);
    if (value) {
        EXPECT_EQ(*value, c.Value);
    }
    // Also run where no key was found: the data must then come back unchanged.
    EXPECT_EQ(WithoutOneTimeCodeLine(c.Data), c.Rest);
}

// A key line either starts with TOTP: or is an otpauth URI alone on its line, with or without a
// space before it. The first such line gives the value, whichever form it has, but all are taken
// out. The line break goes with the line, and the Windows breaks in BareUriLine come back as plain
// ones.
INSTANTIATE_TEST_SUITE_P(
    AdditionalData, CodeLines,
    ::testing::Values(LineCase{"None", "PIN 1234", nullptr, "PIN 1234"},
                      LineCase{"EmptyData", "EmptyData", nullptr, "EmptyData"},
                      LineCase{"ImportedLine", "Folder: Work\nTOTP: JBFHX9CSUMMI2IFV",
                               "JBFHX9CSUMMI2IFV", "Folder: Work"},
                      LineCase{"UriLine", "TOTP: otpauth://totp/a?secret=JBFHX9CSUMMI2IFV\nnote",
                               "otpauth://totp/a?secret=JBFHX9CSUMMI2IFV", "note"},
                      LineCase{"BareUriLine", "a\r\n otpauth://totp/a?secret=JBFHX9CSUMMI2IFV\r\nb",
                               "otpauth://totp/a?secret=JBFHX9CSUMMI2IFV", "a\nb"},
                      LineCase{"WordInsideALine", "my totp app is on the phone", nullptr,
                               "my totp app is on the phone"},
                      // Found by fuzzing: the first key is the site's, and no other stays behind.
                      LineCase{"TwoKeyLines",
                               "TOTP: JBFHX9CSUMMI2IFV\nnote\nTOTP: GEZDGNBVGY3TQOJQ",
                               "JBFHX9CSUMMI2IFV", "note"},
                      LineCase{"KeyLineAndBareUri",
                               "otpauth://totp/a?secret=GEZDGNBVGY3TQOJQ\nTOTP: JBFHX9CSUMMI2IFV",
                               "otpauth://totp/a?secret=GEZDGNBVGY3TQOJQ", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

struct RewriteCase {
    const char* Name;
    const char* Stored;  // the additional data as stored
    // nullptr stands for a field left as it was shown.
    const char* Typed;   // the key field as the user leaves it
};

class CodeLineRewrites : public ::testing::TestWithParam<RewriteCase> {};

// As the website window stores notes and key, and as an export and import
// carry them: the key the site ends with is the one the field showed or was given.
TEST_P(CodeLineRewrites, KeepTheKeyOfTheField)
{
    const RewriteCase& c = GetParam();
    // Both keys have to go here. The new line is added at the end and the first key wins, so one
    // left in the notes would be read instead of the key from the field. In TypedKey the notes
    // shrink to "n", and the written text is "n", a line break and the line with MFRGGZDFMZTWQ2LK.
    const wxString notes = WithoutOneTimeCodeLine(c.Stored);
    const wxString shown = OneTimeCodeValue(c.Stored).value_or("");
    const wxString key = c.Typed == nullptr ? shown : wxString(c.Typed);
    const wxString written = WithOneTimeCodeLine(notes, key);
    EXPECT_EQ(OneTimeCodeValue(written).value_or(""), key);
    // Stored again unchanged, it stays as it is.
    EXPECT_EQ(WithOneTimeCodeLine(WithoutOneTimeCodeLine(written), key), written);
}

INSTANTIATE_TEST_SUITE_P(
    TwoKeys, CodeLineRewrites,
    ::testing::Values(
        RewriteCase{"OpenedAndStored", "TOTP: JBFHX9CSUMMI2IFV\nTOTP: GEZDGNBVGY3TQOJQ", nullptr},
        RewriteCase{"TypedKey", "n\nTOTP: JBFHX9CSUMMI2IFV\nTOTP: GEZDGNBVGY3TQOJQ",
                    "MFRGGZDFMZTWQ2LK"},
        RewriteCase{"SecondIsAUri",
                    "TOTP: JBFHX9CSUMMI2IFV\notpauth://totp/x?secret=GEZDGNBVGY3TQOJQ", nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CodeLines, WrittenLineReadsBack)
{
    const wxString data = WithOneTimeCodeLine("Folder: Work", "JBFHX9CSUMMI2IFV");
    EXPECT_EQ(data, "Folder: Work\nTOTP: JBFHX9CSUMMI2IFV");
    EXPECT_EQ(OneTimeCodeValue(data).value_or(""), "JBFHX9CSUMMI2IFV");
    // With no notes there is no line break in front of the key line.
    EXPECT_EQ(WithOneTimeCodeLine("", "X"), "TOTP: X");
    // An empty key adds no line at all, which is how a key is removed.
    EXPECT_EQ(WithOneTimeCodeLine("note", ""), "note");
}

}  // namespace
