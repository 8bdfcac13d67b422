/*
 * Pins the text that amounts turn into, from the short-scale labels down to the number and money
 * texts beneath them. The ShortScale calls step an amount down by thousands, cut it to a precision
 * and return number, space and symbol or name, or the two parts separately in the Split forms. The
 * NumberText tests cover grouped display text with at most 15 significant digits, and the
 * MoneyText tests cover text that must read back to the same double. Most tests are tables of
 * input and exact expected text, so a change in rounding or in the order of steps shows up as a
 * changed string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/economy/number_text.hpp"
#include "game/economy/short_scale.hpp"

namespace fr {
namespace {

// The expected text keeps the space after the number even when no symbol follows. Fractions have
// no leading zero, and an amount cut away entirely leaves just the space, while a true zero is
// written as "0 ".
struct ScaleCase {
    double amount;
    // Extra digits are cut downwards, not rounded: 1.234567891 at 3 digits gives 1.234, but
    // -1.234567891 gives -1.235, because the cut goes towards minus infinity.
    int precision;
    // An amount below the threshold is written in full, so 999999.5 stays "999,999.5 " where 1e6
    // becomes "1 M". Once the last symbol is reached the number simply grows: 1e40 is 10^7 times
    // the 10^33 of D.
    double threshold;
    bool useSymbol;
    const char* expected;
};

// The money labels' settings (precision 3, threshold one million, symbols) and the names table.
const std::vector<ScaleCase> kDoubleCases = {
    {0, 3, 1e6, true, "0 "},
    {-0.0, 3, 1e6, true, "0 "},
    {0.5, 3, 1e6, true, ".5 "},
    {0.0004, 3, 1e6, true, " "},
    {999999.5, 3, 1e6, true, "999,999.5 "},
    {1e6, 3, 1e6, true, "1 M"},
    {1234567.891, 3, 1e6, true, "1.234 M"},
    {2.5e9, 3, 1e6, true, "2.5 B"},
    {-1234567.891, 3, 1e6, true, "-1.235 M"},
    {1e15, 3, 1e6, true, "1 q"},
    {1e18, 3, 1e6, true, "1 Q"},
    {1e40, 3, 1e6, true, "10,000,000 D"},
    {1e36, 3, 1e6, true, "1,000 D"},
    // Stepping by 0.001 leaves 88.99999999999999 here, where one division would give 89.
    {8.9e25, 3, 1e6, true, "88.999 S"},
    {1234567.891, 0, 1e6, true, "1 M"},
    {12345.67, 0, 1e6, true, "12,345 "},
    {1000, 3, 0, false, "1 thousand"},
    {999.999, 3, 0, false, "999.999 "},
    {1234.5678, 2, 0, false, "1.23 thousand"},
    {1e40, 3, 0, false, "10 duodecillion"},
    {1e306, 3, 0, false, "1,000 centillion"},
    {-1.2345, 3, 0, false, "-1.235 "},
    {-0.0004, 3, 1e6, true, "-.001 "},
    // Below 1000 nothing is scaled, whatever the threshold says.
    {999, 3, 0, true, "999 "},
};

TEST(ShortScaleTest, DoubleAmounts) {
    for (const auto& c : kDoubleCases) {
        EXPECT_EQ(ShortScale::ParseDouble(c.amount, c.precision, c.threshold, c.useSymbol), c.expected)
            << "amount " << c.amount << " precision " << c.precision;
    }
}

TEST(ShortScaleTest, FloatAmountsMatchTheDoubleResultsWhereSinglePrecisionHoldsTheAmount) {
    for (const auto& c : kDoubleCases) {
        // Past 10^20 single-precision steps drift from the double ones: see the next test.
        if (c.amount > 1e20) continue;
        // The expected text is the one for doubles, so the conversion must not disturb the digits
        // shown: 1234567.891 arrives as 1234567.875, and both cut to 1.234.
        EXPECT_EQ(ShortScale::ParseFloat(static_cast<float>(c.amount), c.precision,
                                         static_cast<float>(c.threshold), c.useSymbol),
                  c.expected)
            << "amount " << c.amount << " precision " << c.precision;
    }
}

// These amounts would give other text if the float form converted to double first and reused the
// double steps, so the two forms cannot simply be merged.
TEST(ShortScaleTest, FloatStepsRunInSinglePrecision) {
    // 1e36f is 9.9999996e35; stepping by 0.001f leaves 1000.0005 after the last symbol.
    EXPECT_EQ(ShortScale::ParseFloat(1e36f, 3, 1e6f, true), "1,000 D");
    // 1,234,567.891 is 1,234,567.875 as a float, which still cuts to 1.234.
    EXPECT_EQ(ShortScale::ParseFloat(1234567.891f, 6, 1e6f, true), "1.234567 M");
    // The step is 0.001f, not the double 0.001 rounded afterwards (which gives 861.008).
    EXPECT_EQ(ShortScale::ParseFloat(861009018880.0f, 3, 1e6f, true), "861.009 B");
    // 10^40 does not fit a float: it arrives as infinity.
    EXPECT_EQ(ShortScale::ParseFloat(static_cast<float>(1e40), 3, 1e6f, true), "Infinity ");
}

TEST(ShortScaleTest, IntAmounts) {
    // The magnitude of this value does not fit an int, and it is expected in full even with
    // threshold 0, while -2147483647, one above it, does become "-2 B".
    const int most_negative = std::numeric_limits<int>::min();
    struct IntCase {
        int amount;
        // The limit is inclusive, so 1500 is scaled and 1499 is not. It is held against the whole
        // amount and not against each step: 1234567 passes through 1234, which is below 1500, and
        // still ends as "1 M".
        int threshold;
        bool useSymbol;
        const char* expected;
    };
    const std::vector<IntCase> cases = {
        {0, 0, true, "0 "},
        {-5000, 0, true, "-5 K"},
        {999, 0, true, "999 "},
        {most_negative, 0, true, "-2,147,483,648 "},
        {1234567, 1500, true, "1 M"},
        {1500, 1500, true, "1 K"},
        {1499, 1500, true, "1,499 "},
        {std::numeric_limits<int>::max(), 0, false, "2 billion"},
        {-2147483647, 1000000, true, "-2 B"},
        // Each step goes through a float, which holds 999,999,999 as 10^9.
        {999999999, 0, true, "1 B"},
        // The money labels' rows where the amount is a whole number.
        {1000000, 1000000, true, "1 M"},
        {999999, 1000000, true, "999,999 "},
        {-1234567, 1000000, true, "-1 M"},
        {12345, 1000000, true, "12,345 "},
        {1000, 0, false, "1 thousand"},
    };
    for (const auto& c : cases) {
        // Whole amounts lose their fraction whatever the precision, so 1500 is "1 K" at 0, 3 and 7
        // alike. The loss is towards zero: -1234567 gives -1, where cutting downwards would give
        // -2.
        for (int precision : {0, 3, 7}) {
            EXPECT_EQ(ShortScale::ParseInt(c.amount, precision, c.threshold, c.useSymbol), c.expected)
                << "amount " << c.amount << " precision " << precision;
        }
    }
}

TEST(ShortScaleTest, CutOffScaleIsSinglePrecision) {
    // 10^12 as a float is 999,999,995,904, so the cut-off lands just below 168.43.
    EXPECT_EQ(ShortScale::ParseDouble(168.43, 12, 1e6, true), "168.429999999999 ");
    // A float holds 10^11 as 99,999,997,952, so the cut lands just under the true value and the
    // last digits turn into nines.
    EXPECT_EQ(ShortScale::ParseDouble(487.3688, 11, 1e6, true), "487.36879999999 ");
    // 10^10 is 2^10 times 9,765,625, which fits the 24 bits of a float exactly, so at this
    // precision the digits come through unchanged.
    EXPECT_EQ(ShortScale::ParseDouble(487.3688, 10, 1e6, true), "487.3688 ");
}

TEST(ShortScaleTest, NotANumberAndInfinity) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The labels show not-a-number as zero, although number_text itself writes it as "NaN".
    EXPECT_EQ(ShortScale::ParseDouble(nan, 3, 1e6, true), "0 ");
    EXPECT_EQ(ShortScale::ParseFloat(std::numeric_limits<float>::quiet_NaN(), 3, 1e6f, true), "0 ");
    // Infinity lies above the threshold, yet it gets no symbol, as dividing it would never bring
    // it below 1000.
    EXPECT_EQ(ShortScale::ParseDouble(inf, 3, 1e6, true), "Infinity ");
    EXPECT_EQ(ShortScale::ParseDouble(-inf, 3, 0, false), "-Infinity ");
}

TEST(ShortScaleTest, OverflowingScaleStillWritesTheAmount) {
    // Written in full because the threshold is never reached: the amount times 1000 overflows.
    const std::string full = ShortScale::ParseDouble(1e308, 3, std::numeric_limits<double>::infinity(), true);
    // 10^308 has 309 digits, which makes 103 full groups, so the text begins with "100,".
    EXPECT_EQ(full.substr(0, 4), "100,");
    EXPECT_EQ(full.back(), ' ');
    // Searching for the first character other than 1, 0 or a comma must reach the closing space; a
    // stray digit or an exponent would stop it earlier.
    EXPECT_EQ(full.find_first_not_of("10,"), full.size() - 1);
    // A precision whose power of ten has no single-precision value.
    EXPECT_EQ(ShortScale::ParseDouble(0.5, 40, 1e6, true), ".5 ");
    // 10^39 is beyond the largest float, about 3.4 times 10^38, so there is no usable scale to cut
    // with. The scaled value keeps its digits, and the text is limited by the 15 significant ones.
    EXPECT_EQ(ShortScale::ParseDouble(1234567.891, 39, 1e6, true), "1.234567891 M");
}

TEST(ShortScaleTest, NegativePrecisionIsRejectedBeforeAnyText) {
    // Filled with known text, so that a Split call which wrote one part before throwing would be
    // caught.
    ShortScaleData data{"old", "old"};
    // Zero, an amount that is not scaled and one that is: a shortcut for zero must not get past
    // the precision check.
    for (double amount : {0.0, 5.0, 5e6}) {
        EXPECT_THROW(ShortScale::ParseDouble(amount, -1, 1e6, true), std::out_of_range);
        EXPECT_THROW(ShortScale::ParseDoubleSplit(amount, data, -1, 1e6, true), std::out_of_range);
        EXPECT_THROW(ShortScale::ParseFloat(static_cast<float>(amount), -2, 1e6f, true), std::out_of_range);
        EXPECT_THROW(ShortScale::ParseIntSplit(static_cast<int>(amount), -1, 0, false), std::out_of_range);
    }
    EXPECT_EQ(data.value, "old");
    EXPECT_EQ(data.symbol, "old");
    try {
        ShortScale::ParseInt(5, -3, 0, true);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("precision"), std::string::npos) << e.what();
    }
}

TEST(ShortScaleTest, SplitFormsCarryTheSameTwoParts) {
    const ShortScaleData scaled = ShortScale::ParseDoubleSplit(-1234567.891, 3, 1e6, true);
    EXPECT_EQ(scaled.value, "-1.235");
    EXPECT_EQ(scaled.symbol, "M");

    // The stale text shows that an amount without a symbol overwrites the old symbol with an empty
    // one instead of leaving it.
    ShortScaleData written{"stale", "stale"};
    ShortScale::ParseDoubleSplit(999999.5, written, 3, 1e6, true);
    EXPECT_EQ(written.value, "999,999.5");
    EXPECT_EQ(written.symbol, "");

    ShortScale::ParseFloatSplit(2.5e9f, written, 3, 1e6f, false);
    EXPECT_EQ(written.value, "2.5");
    EXPECT_EQ(written.symbol, "billion");
    const ShortScaleData f = ShortScale::ParseFloatSplit(0.0f, 3, 1e6f, true);
    EXPECT_EQ(f.value, "0");
    EXPECT_EQ(f.symbol, "");

    ShortScale::ParseIntSplit(-5000, written, 0, 0, true);
    EXPECT_EQ(written.value, "-5");
    EXPECT_EQ(written.symbol, "K");
    const ShortScaleData i = ShortScale::ParseIntSplit(999, 0, 0, true);
    EXPECT_EQ(i.value, "999");
    EXPECT_EQ(i.symbol, "");
}

TEST(ShortScaleTest, Tables) {
    // Entry k names 10^(3(k+1)), so index 0 is a thousand and index 100 is 10^303. Inserting or
    // dropping a name shifts all the later ones, which the spot checks on both sides are there to
    // catch.
    const auto& names = ShortScale::ShortScaleReference;
    ASSERT_EQ(names.size(), 101u);
    EXPECT_EQ(names[0], "thousand");
    EXPECT_EQ(names[1], "million");
    EXPECT_EQ(names[10], "decillion");
    EXPECT_EQ(names[20], "vigintillion");
    EXPECT_EQ(names[25], "quinvigitillion");
    EXPECT_EQ(names[27], "septenvigitillion");
    EXPECT_EQ(names[29], "novemvigitillion");
    EXPECT_EQ(names[55], "quinquinquagintillion");
    EXPECT_EQ(names[99], "novemnonagintillion");
    EXPECT_EQ(names[100], "centillion");
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_TRUE(names[k].ends_with("illion") || k == 0) << k;
        // Compares each name with all the earlier ones, so a name copied into two places fails
        // with both indices.
        for (std::size_t j = 0; j < k; ++j) EXPECT_NE(names[j], names[k]) << j << " " << k;
    }
    const auto& symbols = ShortScale::ShortScaleSymbolReference;
    // Letter case carries meaning here: q is 10^15 and Q is 10^18, s is 10^21 and S is 10^24.
    const std::vector<std::string_view> expected = {"K", "M", "B", "T", "q", "Q", "s", "S", "O", "N", "D"};
    EXPECT_EQ(std::vector<std::string_view>(symbols.begin(), symbols.end()), expected);
    // Each symbol walks the same scale as the names: 10^(3(k+1)) gives entry k.
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        const double amount = std::pow(10.0, 3.0 * static_cast<double>(k + 1));
        // Precision 0 makes this strict: an amount that drifted just below 1 while being stepped
        // down would be cut to 0.
        EXPECT_EQ(ShortScale::ParseDouble(amount, 0, 0, true), "1 " + std::string(symbols[k])) << k;
        EXPECT_EQ(ShortScale::ParseDouble(amount, 0, 0, false), "1 " + std::string(names[k])) << k;
    }
}

TEST(NumberTextTest, RoundingAndLayout) {
    struct Case {
        double number;
        // The most fraction digits to write, with trailing zeros dropped. A negative count behaves
        // as 0, so 12.75 at -1 rounds to 13.
        int fractionDigits;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0.0, 3, ""},
        {-0.0, 3, ""},
        {0.5, 3, ".5"},
        {-0.5, 3, "-.5"},
        {1.5, 3, "1.5"},
        {1234567.25, 3, "1,234,567.25"},
        {-1234.5, 0, "-1,235"},
        {100, 0, "100"},
        {1000, 0, "1,000"},
        {123456, 0, "123,456"},
        // Ties away from zero, on the decimal value (0.125 is exact in binary).
        {0.125, 2, ".13"},
        {-0.125, 2, "-.13"},
        {2.5, 0, "3"},
        {0.4, 0, ""},
        // 15 significant digits first, then the fraction digits: 1.2345 is 1.23449999... in binary, which
        // takes 15 digits to 1.2345 and then the tie away from zero.
        {1.2345, 3, "1.235"},
        // Beyond 15 significant digits integer digits print as zero; a tie there rounds up.
        {1234567890123456.0, 0, "1,234,567,890,123,460"},
        {1000000000000005.0, 0, "1,000,000,000,000,010"},
        {0.1, 20, ".1"},
        {1.0 / 3.0, 20, ".333333333333333"},
        // Rounding that carries into a new integer digit and a new group.
        {999.9996, 3, "1,000"},
        {-999999.9999, 3, "-1,000,000"},
        // Never exponent form.
        {1e21, 0, "1,000,000,000,000,000,000,000"},
        // Whole amounts on both sides of 2^64, the largest read off as plain integers.
        {18446744073709549568.0, 0, "18,446,744,073,709,500,000"},
        {18446744073709551616.0, 0, "18,446,744,073,709,600,000"},
        {-9007199254740994.0, 2, "-9,007,199,254,740,990"},
        {1.5e-7, 8, ".00000015"},
        {1.5e-7, 6, ""},
        {-1e-9, 3, ""},
        {1e-5, -2, ""},
        {12.75, -1, "13"},
        {std::numeric_limits<double>::quiet_NaN(), 3, "NaN"},
        {-std::numeric_limits<double>::infinity(), 3, "-Infinity"},
    };
    for (const auto& c : cases) {
        // Near 2^64 the fifteenth digit decides the outcome: ...709,549,568 is cut after the 5
        // with 49568 left over and rounds down to ...500,000, while ...709,551,616 leaves 51616
        // and rounds up to ...600,000. A result that rounds to nothing is empty and loses its sign
        // too, as -1e-9 shows.
        EXPECT_EQ(number_text(c.number, c.fractionDigits), c.expected)
            << "number " << c.number << " digits " << c.fractionDigits;
    }
}

TEST(NumberTextTest, ExtremeDoubles) {
    // The smallest subnormal, 4.940656458412465441765687928682213723651e-324, to 15 digits.
    const std::string tiny = number_text(5e-324, 1000);
    // The first nonzero digit sits at place 324 after the point, hence 323 zeros. The fifteenth
    // digit rounds up from 6 to 7 because 544 follows it.
    EXPECT_EQ(tiny, "." + std::string(323, '0') + "494065645841247");
    // With 323 places the value is 0.494 of the last one, which is less than half and rounds away.
    EXPECT_EQ(number_text(5e-324, 323), "");

    // The largest double, 1.7976931348623157e308: 15 digits, then zeros, in groups.
    const std::string huge = number_text(std::numeric_limits<double>::max(), 3);
    EXPECT_EQ(huge.substr(0, 20), "179,769,313,486,232,");
    // 309 digits form 103 groups with 102 commas between them.
    EXPECT_EQ(huge.size(), 309u + 102u);
    EXPECT_EQ(huge.find_first_not_of("0,", 20), std::string::npos);
}

TEST(NumberTextTest, Integers) {
    // Zero is empty for integers as well, so a caller that wants a visible "0" has to add it.
    EXPECT_EQ(number_text(0), "");
    EXPECT_EQ(number_text(7), "7");
    EXPECT_EQ(number_text(-999), "-999");
    EXPECT_EQ(number_text(1000), "1,000");
    EXPECT_EQ(number_text(std::numeric_limits<int>::max()), "2,147,483,647");
    // Negating this value would overflow an int, so its digits cannot be taken from a plain -n.
    EXPECT_EQ(number_text(std::numeric_limits<int>::min()), "-2,147,483,648");
}

TEST(MoneyTextTest, RoundTripsBitForBit) {
    // 2^53 is where the spacing of doubles changes from 1 to 2; its neighbours on both sides are
    // in the list because a text that is one digit short would confuse them.
    const double two53 = 9007199254740992.0;
    const std::vector<double> amounts = {
        0.0,
        -0.0,
        0.1,
        0.3,
        12.5,
        -2.0,
        1.0 / 3.0,
        123456789.123,
        1e300,
        -1e300,
        5e-324,
        2.2250738585072014e-308,
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(),
        two53,
        std::nextafter(two53, 0.0),
        std::nextafter(two53, 1e300),
        1e23,
        987654321987654321.0,
    };
    for (double amount : amounts) {
        const std::string text = money_to_text(amount);
        const auto back = money_from_text(text);
        ASSERT_TRUE(back.has_value()) << text;
        // Minus zero compares equal to zero, so its sign needs a check of its own.
        EXPECT_EQ(std::signbit(*back), std::signbit(amount)) << text;
        EXPECT_EQ(*back, amount) << text;
        EXPECT_EQ(text.find(','), std::string::npos) << text;
    }
}

TEST(MoneyTextTest, TextsAreShortest) {
    EXPECT_EQ(money_to_text(0.1), "0.1");
    EXPECT_EQ(money_to_text(12.5), "12.5");
    EXPECT_EQ(money_to_text(-2.0), "-2");
    EXPECT_EQ(money_to_text(-0.0), "-0");
    EXPECT_EQ(money_to_text(123456789.123), "123456789.123");
    EXPECT_EQ(money_to_text(9007199254740992.0), "9007199254740992");
    EXPECT_EQ(money_to_text(9007199254740994.0), "9007199254740994");
    // The stored form may use an exponent when that is shorter, so it is not fit for captions;
    // money_caption_text is the form that never does.
    EXPECT_EQ(money_to_text(1e300), "1e+300");
}

TEST(MoneyTextTest, CaptionsAreAlwaysPlainDigits) {
    // 100000 is the first case where the shortest text would be an exponent, since "1e+05" has
    // five characters against six digits.
    const std::pair<double, const char*> cases[] = {
        {99999.0, "99999"},
        {100000.0, "100000"},
        {1000000.0, "1000000"},
        {1e15, "1000000000000000"},
        {1e21, "1000000000000000000000"},
        {100000.5, "100000.5"},
        {2.5e-5, "0.000025"},
        {-3e6, "-3000000"},
        {123456.0, "123456"},
        // Either side of 2^53, past which the shortest digits and all digits part.
        {-9007199254740991.0, "-9007199254740991"},
        {9007199254740992.0, "9007199254740992"},
        {9007199254740994.0, "9007199254740994"},
        {1e17, "100000000000000000"},
        {0.0, "0"},
        {-0.0, "0"},
    };
    for (const auto& [amount, text] : cases) {
        EXPECT_EQ(money_caption_text(amount), text) << text;
        // A caption drops the sign of minus zero, and this still holds because 0 and -0.0 compare
        // equal.
        EXPECT_EQ(money_from_text(money_caption_text(amount)), amount) << text;
    }
}

TEST(MoneyTextTest, ReadsOlderTextsAndRejectsJunk) {
    struct Good {
        const char* text;
        double value;
    };
    // A single comma counts as the decimal point, and it may appear together with an exponent, so
    // "1,5E+300" is 1.5e300.
    for (const Good& g : std::vector<Good>{{"12,5", 12.5},
                                           {"-0,25", -0.25},
                                           {"12.5", 12.5},
                                           {"1,5E+300", 1.5e300},
                                           {"3E-05", 3e-5},
                                           {"42", 42.0},
                                           {"-7", -7.0}}) {
        const auto v = money_from_text(g.text);
        ASSERT_TRUE(v.has_value()) << g.text;
        EXPECT_EQ(*v, g.value) << g.text;
    }
    // The whole text has to be one finite number. Grouped text such as "1,234.5" is refused, so
    // output of number_text cannot be fed back in, and 1e400 is refused rather than read as
    // infinity.
    for (const char* bad : {"", "abc", "12.5x", "12,5,0", "1,234.5", "1.2.3", " 12", "12 ", "nan", "NaN",
                            "inf", "-inf", "Infinity", "1e400", "-", ",", "1e", "0x10"}) {
        EXPECT_FALSE(money_from_text(bad).has_value()) << '"' << bad << '"';
    }
}

}  // namespace
}  // namespace fr
