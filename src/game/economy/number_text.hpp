// Number text: the decimal texts the game shows and stores, made without the C library's locale so that
// the same number gives the same text on every device.
//
// number_text() writes an amount for a label: the number taken to 15 significant digits, then to at most
// a given number of fraction digits (both roundings ties away from zero, worked on the exact decimal
// value of the double), the integer part in groups of three joined by ',', '.' before the fraction,
// trailing fraction zeros dropped, and an integer part of 0 left out (".5"). A number with no digit left
// to show gives the empty string, without a minus sign. The separators are always the invariant ',' and
// '.', whatever the device's language: labels must not change with the phone's settings.
//
// money_to_text()/money_from_text() are the stored form of a money total: the shortest text that reads
// back to the very same double.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace fr {

// Label text of `number` with at most `maxFractionDigits` fraction digits (negative counts as 0).
// Not-a-number gives "NaN", infinities "Infinity" and "-Infinity".
std::string number_text(double number, int maxFractionDigits);

// Label text of an integer: its digits in groups of three joined by ','. Zero gives the empty string,
// as for the double form.
std::string number_text(int number);

// Shortest text that reads back to the same double: '.' as the decimal separator, no grouping, exponent
// form where it is shorter ("1e+300"). Negative zero is written "-0" and reads back as negative zero, so
// a stored total round-trips bit for bit. Non-finite values give "nan", "inf" or "-inf", which
// money_from_text() rejects: a total must never be stored as one.
std::string money_to_text(double money);

// Money as a caption or a log line shows it: plain decimal digits, never exponent form ("100000", not
// "1e+05"), no grouping, '.' before a fraction; the shortest digits that read back to the same double,
// written out in full. Negative zero shows as "0"; not-a-number and infinities as number_text() does.
std::string money_caption_text(double money);

// money_caption_text() of the last amount asked for, made again only when the amount changes: for a
// caption refreshed every frame.
class MoneyCaption {
public:
    const std::string& text(double money) {
        if (!(money == money_)) {
            money_ = money;
            text_ = money_caption_text(money);
        }
        return text_;
    }

private:
    double money_ = std::numeric_limits<double>::quiet_NaN();
    std::string text_;
};

// Reads a money_to_text() text. A single ',' with no '.' is also taken as the decimal separator, for
// totals that older builds wrote in the device's number format ("12,5"). Rejects empty text, anything
// that is not wholly one number (no surrounding spaces, no leading '+'), more than one separator,
// not-a-number, infinities and numbers outside the range of a double.
std::optional<double> money_from_text(std::string_view text);

}  // namespace fr
