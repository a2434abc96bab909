// Reading typed numbers by "%d" and "%f": what is stored, what is returned, what stays unread.
#include "console/number_read.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "numeric/bit_cast.hpp"
#include "numeric/extended.hpp"
#include "numeric/faults.hpp"
#include "support/capture.hpp"
#include "support/test_support.hpp"
#include "support/virtual_screen.hpp"

namespace {

// A question without fields: these reads hand nothing to a device that keeps values.
constexpr varnosk::console::Question a_question{"a question\r\n"};

using varnosk::test_support::bits_of;

using varnosk::console::CaptureSession;
using varnosk::console::InputBuffer;
using varnosk::console::ReadResult;
using varnosk::numeric::ArithmeticFault;
using varnosk::numeric::FaultKind;
using varnosk::numeric::Real32;

// Every read goes into a field that held this before, so a read that stores nothing shows.
constexpr std::int16_t integer_before = 1234;
// 1234 is not a stored number in the tables below, so finding it afterwards shows that the field
// was left alone.
constexpr float real_before = 1234.0f;
// The result column's value for a read that raises an overflow fault.
constexpr int overflow = 9;

// All exponent bits are set and the fraction is zero; any other fraction there would be a NaN.
constexpr std::uint32_t plus_infinity = 0x7F800000;
constexpr std::uint32_t minus_infinity = 0xFF800000;
constexpr std::uint32_t plus_zero = 0x00000000;
// As floats the two zeros compare equal, so the tests compare bits to tell them apart.
constexpr std::uint32_t minus_zero = 0x80000000;
// One step above this pattern is infinity.
constexpr std::uint32_t largest_float = 0x7F7FFFFF;

struct Read {
    std::string_view format;  // "%d" formats read into a 16-bit field, "%f" ones into a float
    // 1 means a number was stored, 0 that the text did not begin a number, -1 that the input had
    // ended; 9 is this file's own mark for an overflow fault.
    int result;
    std::uint32_t field;  // the field afterwards: float bits, or the 16 bits of the integer
};

// Leaving out the value says that the read stores nothing, since the default is what the field
// held before. The cast to 16 unsigned bits comes first so that -1 is kept as 0xFFFF and not
// widened to 0xFFFFFFFF, matching what run_read returns.
constexpr Read d(int result, std::int16_t value = integer_before, std::string_view format = "%d") {
    return {format, result, static_cast<std::uint16_t>(value)};
}
constexpr Read f(int result, float value = real_before, std::string_view format = "%f") {
    return {format, result, bits_of(value)};
}
// For results that a float literal states badly or not at all: infinities, NaNs with a sign, minus
// zero and exact roundings.
constexpr Read f_bits(int result, std::uint32_t bits) {
    return {"%f", result, bits};
}

// The reads of a case run in order on one input, each starting where the one before it stopped.
// The unread text is compared after the last of them.
struct ReadCase {
    std::string_view name;
    std::string_view input;
    std::vector<Read> reads;
    std::string_view unread;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// Everything the reads left, taken out of the buffer.
std::string rest_of(InputBuffer& input) {
    std::string rest;
    // peek() does not consume, so each character has to be passed by advance(). The loop also
    // stops at character 26, which counts as the end of input, so text behind that character never
    // shows up as unread.
    while (input.peek() != InputBuffer::end_of_input) {
        rest += static_cast<char>(input.peek());
        input.advance();
    }
    return rest;
}

// Runs one read as the dialogue does; the result column's value, and the field afterwards.
std::pair<int, std::uint32_t> run_read(std::string_view format) {
    try {
        // The last letter alone chooses the type of the field. The blanks in a format such as "
        // %f" have no effect here; they are kept in the tables as part of the case.
        if (format.back() == 'd') {
            std::int16_t field = integer_before;
            const int result = static_cast<int>(varnosk::console::ask(a_question, field));
            return {result, static_cast<std::uint16_t>(field)};
        }
        Real32 field(real_before);
        const int result = static_cast<int>(varnosk::console::ask(a_question, field));
        return {result, field.bits()};
    } catch (const ArithmeticFault& fault) {
        // Overflow here means passing the extended range, about 1.19e4932, while the number is
        // being built. "2e4932" does so and faults, whereas "1e39" fits that range and simply
        // becomes infinity when it is stored in 32 bits.
        EXPECT_EQ(fault.kind(), FaultKind::overflow);
        // The 0 is a filler: the field goes out of scope with the fault, and expect_reads does not
        // compare it.
        return {overflow, 0};
    }
}

void expect_reads(const ReadCase& c) {
    // The session must live through all the reads, because ask() is given no console and works on
    // the active one.
    CaptureSession session{std::string(c.input)};
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        const auto [result, field] = run_read(c.reads[i].format);
        EXPECT_EQ(result, c.reads[i].result) << "read " << i;
        if (result != overflow) {
            EXPECT_EQ(field, c.reads[i].field) << "read " << i << std::hex << " field " << field;
        }
    }
    // This also catches a read that took too much or too little although its result and field were
    // right.
    EXPECT_EQ(rest_of(session.console().input()), c.unread);
}

class ReadSequence : public testing::TestWithParam<ReadCase> {};
TEST_P(ReadSequence, StoresReturnsAndLeavesUnread) {
    expect_reads(GetParam());
}

// A read stops at the first character that cannot continue its number and leaves it for the next
// read. From "1.5\n", "%d" takes 1, a second "%d" fails at the point without consuming it, and
// "%f" then reads ".5". A lone sign differs: it is consumed even though the read fails, so "+x"
// leaves "x". Carriage returns vanish before the number is read, so "1\r2\r\n3\r.\r5" is the same
// as "12\n3.5".
const ReadCase sequence_cases[] = {
    {       "CommaBlocksEveryLaterRead",
     "12,30\n", {f(1, 12.0f), f(0), d(0), f(0, real_before, "     %f")},
     ",30\n"                                                                                                              },
    {"PointEndsAnIntegerAndBeginsAReal",           "1.5\n",                             {d(1, 1), d(0), f(1, 0.5f)},  "\n"},
    {             "TwoNumbersOnOneLine",         "10 30\n",                              {f(1, 10.0f), f(1, 30.0f)},  "\n"},
    {            "TwoNumbersOnTwoLines",        "10\n30\n",                              {f(1, 10.0f), f(1, 30.0f)},  "\n"},
    {           "WhiteSpaceOfEveryKind",
     " \t\v\f\n10\r\n \t30",          {f(1, 10.0f, "     %f"), d(1, 30, "      %d")},
     ""                                                                                                                   },
    {  "SecondPointBeginsTheNextNumber",           "1.2.3",                                {f(1, 1.2f), f(1, 0.3f)},    ""},
    {           "LettersAfterAnInteger",           "12abc",                                        {d(1, 12), d(0)}, "abc"},
    {      "SignWithoutDigitIsConsumed",              "+x",                                                  {d(0)},   "x"},
    {             "SignAtTheEndOfInput",               "-",                                           {d(0), d(-1)},    ""},
    {             "PointFailsAnInteger",               ".",                                            {d(0), d(0)},   "."},
 // The end of input, the character 26 and carriage returns.
    {                    "NoInputAtAll",                "",                                          {d(-1), f(-1)},    ""},
    {              "OnlyWhiteSpaceLeft",        "  \n\n\t",                  {f(-1, real_before, "     %f"), d(-1)},    ""},
    {            "LastNumberThenTheEnd",               "5",                                 {d(1, 5), d(-1), f(-1)},    ""},
    {         "Character26EndsTheInput",
     "12\x1a"
     "30\n",                                {d(1, 12), d(-1), f(-1)},
     ""                                                                                                                   },
    {           "Character26AtTheStart",
     "\x1a"
     "12\n",                                                 {d(-1)},
     ""                                                                                                                   },
    {      "Character26OnALineOfItsOwn",    "7\n\x1a\n8\n",                                        {d(1, 7), d(-1)},    ""},
    {           "Character26AfterASign",           "+\x1a",                                           {f(0), f(-1)},    ""},
    {       "CarriageReturnsAreDropped", "1\r2\r\n3\r.\r5",                                  {d(1, 12), f(1, 3.5f)},    ""},
    {             "OnlyCarriageReturns",          "\r\r\r",                                                 {f(-1)},    ""},
};

// The name becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores, so a new case needs a unique name without blanks.
INSTANTIATE_TEST_SUITE_P(Cases, ReadSequence, testing::ValuesIn(sequence_cases),
                         [](const auto& i) { return std::string(i.param.name); });

// One read of a whole typed line.
struct SingleCase {
    std::string_view name;
    std::string_view input;
    Read read;
    // By default the read is expected to consume the whole input.
    std::string_view unread = "";
};

void PrintTo(const SingleCase& c, std::ostream* os) {
    *os << c.name;
}

class SingleRead : public testing::TestWithParam<SingleCase> {};
TEST_P(SingleRead, StoresReturnsAndLeavesUnread) {
    const SingleCase& c = GetParam();
    // A single read is run as a sequence of one, so both tables are judged by the same checks.
    expect_reads({c.name, c.input, {c.read}, c.unread});
}

// The field gets the low 16 bits of a 32-bit number: 65538 - 65536 = 2, and 40000 - 65536 =
// -25536. A number that reaches 2^32 stores -1, or 0 if it is negative, and reading stops at the
// digit that passed the range. In "42949672961" the tenth digit does so, which leaves "1" unread.
// Leading zeros are consumed without bringing the range any nearer.
const SingleCase integer_cases[] = {
    {               "LowSixteenBits",                     "65538", d(1,      2)},
    {          "LowSixteenBitsOfOne",                     "65537", d(1,      1)},
    {                     "MinusOne",                        "-1", d(1,     -1)},
    {                 "ExplicitPlus",                        "+7", d(1,      7)},
    {                "FortyThousand",                     "40000", d(1, -25536)},
    {           "NegativeWrapsToOne",                    "-65535", d(1,      1)},
    {                   "TwoToThe31",                "2147483648", d(1,      0)},
    {              "BelowMinus2To31",               "-2147483649", d(1,     -1)},
    {            "LargestBelow2To32",                "4294967295", d(1,     -1)},
    {                   "TwoToThe32",                "4294967296", d(1,     -1)},
    {"DigitsAfterTheRangeStayUnread",               "42949672961", d(1,     -1),"1"},
    {           "NegativeTwoToThe32",               "-4294967296", d(1,      0)       },
    {  "NegativeDigitsAfterTheRange",              "-99999999999", d(1,      0),"9"},
    {       "LeadingZerosDoNotCount", "0000000000000000000065537", d(1,      1)        },
};

// Below 2^127 a number is rounded to the nearest float, ties to even: 16777219 lies midway between
// 16777218 and 16777220 and becomes the latter, 0x4B800002. From 2^127 on it is cut toward zero,
// so 3.4028236e38 becomes the largest float, and just above 2^128 it becomes infinity. Digits
// after the eighteenth count as zero: the last 1 of "16777217.0000000001" is the eighteenth and
// breaks a tie upward, but three places further on it is lost. A typed exponent above 4932 gives
// infinity at once, so "0.2e4933" raises no fault though "2e4932" does.
const SingleCase real_cases[] = {
    {                       "PlusInfinity",                                  "+INF\n",f_bits(1,  plus_infinity), "\n"                                                                                       },
    {                      "MinusInfinity",                                    "-INF",    f_bits(1, minus_infinity)     },
    {                     "PlusNotANumber",                                    "+NAN",    f_bits(1,     0x7FC00000)     },
    {                    "MinusNotANumber",                                    "-NAN",    f_bits(1,     0xFFC00000)     },
    {             "InfinityOnlyAfterASign",                                   "INF\n",        f(0),         "INF\n"     },
    {                    "PartialInfinity",                                    "+IN5",        f(0),             "5"     },
    {                  "PartialNotANumber",                                    "-NAX",        f(0),             "X"     },
    {                 "LowerCaseAfterSign",                                    "-inf",        f(0),           "inf"     },
    {               "LettersBeginNoNumber",                                     "abc",        f(0),           "abc"     },
    {                          "MinusZero",                                      "-0",    f_bits(1,     minus_zero)     },
 // Stores into the 32-bit field.
    {                   "OneE39IsInfinite",                                    "1e39",    f_bits(1,  plus_infinity)     },
    {                        "MinusOneE39",                                   "-1e39",    f_bits(1, minus_infinity)     },
    {          "AboveTheLargestFloatIsCut",                            "3.4028236e38",    f_bits(1,  largest_float)     },
    {        "TwoTo128CutAtEighteenDigits", "340282366920938463463374607431768211456",
     f_bits(1,  largest_float)     },
    {                  "JustAboveTwoTo128",                  "3.40282366920938464e38",    f_bits(1,  plus_infinity)     },
    {              "ThreeE38CutTowardZero",                                    "3e38",    f_bits(1,     0x7F61B1E5)     },
    {         "AboveTwoTo127CutTowardZero",                         "1.7014119846e38",    f_bits(1,     0x7F000000)     },
    {             "BelowTwoTo127ToNearest",                           "1.70141182e38",    f_bits(1,     0x7F000000)     },
    {                         "TinyIsZero",                                   "1e-50",    f_bits(1,      plus_zero)     },
    {            "TinyNegativeIsMinusZero",                                  "-1e-50",    f_bits(1,     minus_zero)     },
    {     "BelowTheSmallestDenormalIsZero",                                   "1e-45",    f_bits(1,      plus_zero)     },
    {                   "SmallestDenormal",                                 "1.5e-45",    f_bits(1,     0x00000001)     },
    {                   "TwoDenormalSteps",                                 "2.2e-45",    f_bits(1,     0x00000002)     },
    {                          "TieToEven",                                "16777219",    f_bits(1,     0x4B800002)     },
 // Only 18 significant digits count.
    {              "EighteenthDigitCounts",                     "16777217.0000000001",    f_bits(1,     0x4B800001)     },
    {  "DigitAfterThePointBeyond18Ignored",                  "16777217.0000000000001",    f_bits(1,     0x4B800000)     },
    {  "DigitBeforeThePointBeyond18IsZero",                "16777217000000000001e-12",    f_bits(1,     0x4B800000)     },
 // Exponents.
    {           "EWithoutDigitsIsConsumed",                                      "5e",         f(1,           5.0f)     },
    {                   "EAndSignConsumed",                                    "5e+x",         f(1,           5.0f),  "x"},
    {                   "CapitalEAndMinus",                                   "5E-\n",         f(1,           5.0f), "\n"},
    {                       "LongExponent",             "1e0000000000000000000000005",         f(1,      100000.0f)     },
    {              "ExponentAboveTheBound",                                "0.2e4933",    f_bits(1,  plus_infinity)     },
    {                       "HugeExponent",                 "-1e99999999999999999999",    f_bits(1, minus_infinity)     },
    {              "AtTheBoundStillFinite",                                  "1e4932",    f_bits(1,  plus_infinity)     },
    {              "ExponentBelowTheBound",                                "-5e-4933",    f_bits(1,     minus_zero)     },
    {                "ZeroWithAnyExponent",                                 "0e99999",    f_bits(1,      plus_zero)     },
    {           "MinusZeroWithAnyExponent",                           "-0.000e-99999",    f_bits(1,     minus_zero)     },
    {             "PassesTheExtendedRange",                                  "2e4932", f(overflow)                },
    {"PassesTheExtendedRangeWithTwoDigits",                                 "12e4932", f(overflow)                },
    {          "OverflowConsumesTheNumber",                                "2e4932 7", f(overflow),            " 7"     },
 // A point without digits.
    {                         "PointAlone",                                       ".",    f_bits(1,      plus_zero)     },
    {                         "MinusPoint",                                      "-.",    f_bits(1,     minus_zero)     },
    {                  "PlusPointExponent",                                    "+.e5",    f_bits(1,      plus_zero)     },
    {                     "PointThenBlank",                                     ". 5",    f_bits(1,      plus_zero), " 5"},
};

INSTANTIATE_TEST_SUITE_P(Integers, SingleRead, testing::ValuesIn(integer_cases),
                         [](const auto& i) { return std::string(i.param.name); });
// The names INF and NAN need a sign and capitals. A name that breaks off has still consumed its
// matching letters, so "+IN5" fails and leaves "5". An exponent without digits is consumed too,
// but the number before it stands: "5e+x" stores 5 and leaves "x".
INSTANTIATE_TEST_SUITE_P(Reals, SingleRead, testing::ValuesIn(real_cases),
                         [](const auto& i) { return std::string(i.param.name); });

// Counts the reads of standard input, each handing out one typed line.
class CountingLines : public varnosk::console::InputSource {
  public:
    explicit CountingLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    std::size_t read_some(char* buffer, std::size_t size) override {
        // The end of input is not counted in reads, so the counter gives the number of lines
        // handed out.
        if (next_ == lines_.size()) {
            return 0;
        }
        const std::string& line = lines_[next_++];
        // A line has to fit the caller's buffer, since the next call moves on to the next line
        // whatever was copied here. The lines used below are a few characters long.
        const std::size_t count = std::min(size, line.size());
        std::memcpy(buffer, line.data(), count);
        ++reads;
        return count;
    }
    int reads = 0;

  private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

// In the dialogue this lets a user answer two questions on one line: the rest of a line stays in
// the buffer, and the source is asked again when that is used up.
TEST(Waiting, ANumberLeftOnTheLineIsReadWithoutWaiting) {
    CountingLines typed({"10 30\n", "40\n"});
    varnosk::console::CaptureDevice device;
    varnosk::console::Console console(device, typed);
    const varnosk::console::ActiveConsole active(console);
    Real32 first;
    Real32 second;
    Real32 third;
    EXPECT_EQ(varnosk::console::ask(a_question, first), ReadResult::stored);
    EXPECT_EQ(varnosk::console::ask(a_question, second), ReadResult::stored);
    EXPECT_EQ(typed.reads, 1);  // the second number came from the first line
    EXPECT_EQ(varnosk::console::ask(a_question, third), ReadResult::stored);
    // What remained of the first line was its "\n", which is white space, so the third read had to
    // fetch the second line.
    EXPECT_EQ(typed.reads, 2);
    EXPECT_EQ(third.bits(), bits_of(40.0f));
}

TEST(Buffer, NumbersAndCarriageReturnsAcrossTheBlockBoundary) {
    // The 512-byte blocks end inside "12345" and between "\r" and "\n".
    std::string input(510, ' ');
    // The 510 blanks and "12" fill the first block, and "345" begins the second.
    input += "12345";
    // The input is now 515 long, so 508 blanks bring it to 1023. The "\r" then takes the last
    // place of the second block and the "\n" the first of the third.
    input += std::string(1023 - input.size(), ' ');
    input += "\r\n7";
    CaptureSession session(input);
    std::int16_t first = 0;
    std::int16_t second = 0;
    EXPECT_EQ(varnosk::console::ask(a_question, first), ReadResult::stored);
    EXPECT_EQ(varnosk::console::ask(a_question, second), ReadResult::stored);
    EXPECT_EQ(first, 12345);
    EXPECT_EQ(second, 7);
}

// Hands out the input one byte per read, the smallest blocks a stream can give.
class ByteByByte : public varnosk::console::InputSource {
  public:
    explicit ByteByByte(std::string text) : text_(std::move(text)) {}
    std::size_t read_some(char* buffer, std::size_t size) override {
        // A size of 0 must return before the store below, which would otherwise write to a buffer
        // without room.
        if (position_ == text_.size() || size == 0) {
            return 0;
        }
        buffer[0] = text_[position_++];
        return 1;
    }

  private:
    std::string text_;
    std::size_t position_ = 0;
};

// What a run of reads did: for each read its result and the field's bits.
std::vector<std::pair<int, std::uint32_t>> read_all(varnosk::console::InputSource& source,
                                                    std::string_view formats) {
    // Each call builds its own console, so no unread text carries over from an earlier call. The
    // source does keep its position, which is why a caller passes a fresh one for each comparison.
    varnosk::console::CaptureDevice device;
    varnosk::console::Console console(device, source);
    // run_read reaches the console through this object, so it has to stay alive until the loop is
    // done.
    const varnosk::console::ActiveConsole active(console);
    std::vector<std::pair<int, std::uint32_t>> outcome;
    for (const char conversion : formats) {
        outcome.push_back(run_read(conversion == 'd' ? "%d" : "%f"));
    }
    return outcome;
}

// Generated byte strings, mostly of the characters that numbers are made of: every run of
// reads ends, returns only 1, 0 or -1 (or an overflow fault from a "%f" read), keeps the
// field of a read that stored nothing, stays at -1 once the input has ended, and does the
// same whether the input comes in blocks, typed lines or single bytes.
TEST(GeneratedInput, EveryReadEndsCleanly) {
    // The letters can spell INF and NAN and begin exponents, and the list includes the comma, the
    // carriage return and character 26. Characters that occur twice, such as 9, 4 and e, are drawn
    // more often, which makes very large exponents likelier.
    constexpr std::string_view alphabet = "0123456789+-.eEINFAX \t\n\r\x1a,9e4932";
    // The fixed seed gives the same inputs on each run, so a failing one can be repeated. The
    // remainders below are used because the standard fixes the generator's output but not that of
    // its distributions.
    std::mt19937 random(1997);
    constexpr std::string_view formats = "fdffdfdfffddfdff";
    for (int i = 0; i < 3000; ++i) {
        std::string input;
        // Lengths run from 0 to 39, so empty input is covered.
        const auto length = random() % 40;
        for (std::uint32_t k = 0; k < length; ++k) {
            // About one character in eight is an arbitrary byte, which brings in zero bytes and
            // values above 127.
            input += random() % 8 == 0 ? static_cast<char>(random() % 256)
                                       : alphabet[random() % alphabet.size()];
        }
        varnosk::console::StringInput blocks(input);
        const auto outcome = read_all(blocks, formats);
        bool ended = false;
        for (std::size_t r = 0; r < outcome.size(); ++r) {
            const auto [result, field] = outcome[r];
            const bool real = formats[r] == 'f';
            // An overflow is accepted from a "%f" read alone: an integer beyond its range must
            // store something and not fault.
            ASSERT_TRUE(result == 1 || result == 0 || result == -1 || (real && result == overflow))
                << "input " << testing::PrintToString(input);
            // This is checked before the flag is updated, so the first -1 passes and any other
            // result after it fails.
            ASSERT_FALSE(ended && result != -1) << "input " << testing::PrintToString(input);
            ended = ended || result == -1;
            if (result == 0 || result == -1) {
                // The integer's old value is cast to 16 unsigned bits because run_read returns it
                // in that form.
                ASSERT_EQ(field,
                          real ? bits_of(real_before) : static_cast<std::uint16_t>(integer_before));
            }
        }
        // With single bytes each character lies on a block boundary, so a reader that lost its
        // state at a refill would differ from the first outcome.
        ByteByByte bytes(input);
        ASSERT_EQ(read_all(bytes, formats), outcome) << "input " << testing::PrintToString(input);
        varnosk::console::StringInput typed_text(input);
        varnosk::console::CaptureDevice echo;
        // The same text arrives through the keyboard's line handling, with its echo kept away from
        // the device under the reads. The text source and the echo device must outlive this
        // object.
        varnosk::console::KeyboardInput typed(typed_text, echo);
        ASSERT_EQ(read_all(typed, formats), outcome) << "input " << testing::PrintToString(input);
    }
}

struct Shortest {
    float value;
    std::string_view text;
};

// The text has as few digits as will still read back as the same float, so 40.7128f gives
// "40.7128" and not its longer exact value. Very large and very small numbers take the exponent
// form: 1.5e-6 is still written out in full, but 1.5e-7 is not. Infinity and NaN are written with
// a sign because the reader refuses those names without one.
TEST(ShortestDecimal, FewestDigitsPlainFrom1eMinus7To1e21) {
    const std::vector<Shortest> cases = {
        {                                  22.0f,           "22"},
        {                                   0.0f,            "0"},
        {                                  -0.0f,           "-0"},
        {                                   0.1f,          "0.1"},
        {                                 100.0f,          "100"},
        {                                  1e10f,  "10000000000"},
        {                                  1e21f,         "1e21"},
        {                                1.5e-7f,       "1.5e-7"},
        {                                1.5e-6f,    "0.0000015"},
        {                                0.0001f,       "0.0001"},
        {                                  -5.5f,         "-5.5"},
        {                             2450614.5f,    "2450614.5"},
        {                               40.7128f,      "40.7128"},
 // The nearest one-digit decimal, 1e-45, is below the smallest value and reads as 0.
        {                        std::ldexp(1.0f,          -149),"2e-45"},
 // From 2^127 on, the reader cuts toward zero: the decimal must not fall short.
        {                                FLT_MAX, "3.4028235e38"              },
        {                        std::ldexp(1.0f,           127),"1.701412e38"},
        { std::numeric_limits<float>::infinity(),         "+INF"                                        },
        {-std::numeric_limits<float>::infinity(),         "-INF"},
        {std::numeric_limits<float>::quiet_NaN(),         "+NAN"                                      },
    };
    for (const Shortest& c : cases) {
        EXPECT_EQ(varnosk::console::shortest_decimal(Real32(c.value)), c.text) << c.value;
    }
}

// Every value comes back bit for bit through the program's own reader, in at most nine
// significant digits (an exponent form has at most nine before its "e").
TEST(ShortestDecimal, ReadsBackThroughTheProgramsReader) {
    std::mt19937 random(20261222);
    std::vector<std::uint32_t> patterns;
    // Random bit patterns, unlike random values, spread evenly over signs and exponents, so very
    // small and very large numbers come up as often as ordinary ones.
    for (int i = 0; i < 200000; ++i) {
        patterns.push_back(static_cast<std::uint32_t>(random()));
    }
    // The edges of the ranges: the smallest values, both sides of 2^127, the largest.
    for (const std::uint32_t base : {0x00000000u, 0x7effff00u, 0x7f7fff00u, 0x00800000u}) {
        // Each base covers 512 neighbouring patterns. 0x7effff00 starts 256 steps below 2^127,
        // which is 0x7f000000, so both ways of rounding are met. 0x7f7fff00 runs past the largest
        // float into infinity and NaNs, which the loop below passes over.
        for (std::uint32_t i = 0; i < 0x200; ++i) {
            patterns.push_back(base + i);
            // Setting the top bit gives the same number with a minus sign, minus zero included.
            patterns.push_back((base + i) | 0x80000000u);
        }
    }
    for (const std::uint32_t bits : patterns) {
        const float value = varnosk::bit_cast<float>(bits);
        // The text of a NaN cannot carry its fraction bits, so a comparison bit for bit would
        // fail. The infinities are checked in the table above.
        if (!std::isfinite(value)) {
            continue;
        }
        const std::string text = varnosk::console::shortest_decimal(Real32(value));
        varnosk::console::StringInput source(text);
        // The buffer is used without a console, so there is no prompt to send out before a read
        // and the callback does nothing.
        varnosk::console::InputBuffer input(source, [] {});
        Real32 stored;
        ASSERT_EQ(varnosk::console::read_real32(input, stored),
                  varnosk::console::ReadResult::stored)
            << text;
        // Comparing bits also catches a minus zero that comes back as plus zero, which a
        // comparison of values would let pass.
        ASSERT_EQ(stored.bits(), bits) << text;
        std::string digits;
        // Without an "e", find() returns npos and substr() takes the whole text, so both forms go
        // through the same count.
        for (const char c : text.substr(0, text.find('e'))) {
            // Zeros ahead of the first other digit just place the point: "0.0001" counts as one
            // digit.
            if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) {
                digits += c;
            }
        }
        // Zeros at the end are not counted either, so "10000000000" comes down to "1". For zero
        // itself no digit was kept: npos + 1 wraps to 0, and erasing from there on an empty string
        // is allowed.
        digits.erase(digits.find_last_not_of('0') + 1);
        // Nine significant digits are enough to tell any two 32-bit floats apart, so a longer text
        // could not be the shortest.
        ASSERT_LE(digits.size(), 9u) << text;
    }
}

}  // namespace
