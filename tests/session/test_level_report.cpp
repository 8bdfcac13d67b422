/*
 * Checks the exact text of a level's result line, the summary line and the plain number format, so
 * a change of field order, spacing or rounding fails here.
 */
#include <gtest/gtest.h>

#include "session/level_report.hpp"

namespace fr {
namespace {

TEST(LevelReport, LinesAreFixedAndTotalsPlain) {
    LevelResult r;
    r.level = 12;
    r.won = true;
    r.pieces = 9;
    r.coins = 41;
    r.total = 1234.5;
    r.seconds = 31.266;
    EXPECT_EQ(format_result(r), "result level=12 outcome=won pieces=9 coins=41 total=1234.5 seconds=31.27");
    r.won = false;
    r.seconds = 2.0;
    // The prefix "result level=12 " is 16 characters long, so this cuts out the outcome field; a
    // level number of another width would shift it.
    EXPECT_EQ(format_result(r).substr(16, 12), "outcome=lost");
    EXPECT_EQ(format_summary(3, 2, 1, 40.0), "summary levels=3 won=2 lost=1 total=40");

    // Plain digits, never an exponent, and no lost digits of a total that reads back exactly.
    const struct {
        double value;
        const char* text;
    } totals[] = {{0.0, "0"},
                  {-0.0, "0"},
                  {170.0, "170"},
                  {0.1, "0.1"},
                  {1e21, "1000000000000000000000"},
                  {-25.5, "-25.5"},
                  {123456789.125, "123456789.125"}};
    for (const auto& t : totals) EXPECT_EQ(plain_decimal(t.value), t.text) << t.value;
}

}  // namespace
}  // namespace fr
