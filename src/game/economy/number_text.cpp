#include "game/economy/number_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace fr {
namespace {

// A double's exact decimal expansion has at most 767 significant digits; asking for more makes
// to_chars print the exact value instead of a rounded one.
constexpr int kExactDigits = 780;
constexpr int kSignificantDigits = 15;
// No double keeps a nonzero digit past this many fraction digits once cut to 15 significant digits
// (the smallest is about 4.9e-324), so larger requests change nothing and stay far from overflow.
constexpr int kMaxFractionDigits = 400;

// Magnitude as 0.digits x 10^point: the first `point` digits form the integer part (none when point <= 0,
// then -point zeros follow the decimal point). `digits` has no leading or trailing zeros; empty means 0.
struct Decimal {
    std::string digits;
    int point = 0;
};

void strip_trailing_zeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// 2^64: every whole double below it converts to std::uint64_t exactly.
constexpr double kTwoTo64 = 18446744073709551616.0;
// 2^53: below it every integer is a double, so a whole amount's shortest round-trip digits are all of its
// digits.
constexpr double kTwoTo53 = 9007199254740992.0;

Decimal exact_decimal(double magnitude) {
    Decimal d;
    if (magnitude == 0.0) return d;
    if (magnitude < kTwoTo64 && magnitude == std::floor(magnitude)) {
        // A whole amount is its own exact expansion: its integer digits, without printing hundreds.
        std::array<char, 24> buf;
        const auto res =
            std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<std::uint64_t>(magnitude));
        d.digits.assign(buf.data(), res.ptr);
        d.point = static_cast<int>(d.digits.size());
        strip_trailing_zeros(d);
        return d;
    }
    std::array<char, kExactDigits + 16> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                                   std::chars_format::scientific, kExactDigits);
    const std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    // Form: d.ddd...e[+-]xx
    const std::size_t e = text.find('e');
    d.digits.reserve(e);
    d.digits.push_back(text[0]);
    d.digits.append(text.substr(2, e - 2));
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    d.point = exponent + 1;
    strip_trailing_zeros(d);
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the digits dropped.
void round_to_digits(Decimal& d, long keep) {
    if (keep >= static_cast<long>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        // Carry: trailing nines become zeros (stripped below); all nines become a 1 one place higher.
        while (!d.digits.empty() && d.digits.back() == '9') d.digits.pop_back();
        if (d.digits.empty()) {
            d.digits.push_back('1');
            d.point += 1;
        } else {
            d.digits.back() = static_cast<char>(d.digits.back() + 1);
        }
    }
    strip_trailing_zeros(d);
}

std::string grouped(std::string_view integerDigits) {
    std::string out;
    out.reserve(integerDigits.size() + integerDigits.size() / 3);
    for (std::size_t i = 0; i < integerDigits.size(); ++i) {
        if (i > 0 && (integerDigits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(integerDigits[i]);
    }
    return out;
}

}  // namespace

std::string number_text(double number, int maxFractionDigits) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-Infinity" : "Infinity";
    const int fractionDigits = std::clamp(maxFractionDigits, 0, kMaxFractionDigits);

    Decimal d = exact_decimal(std::fabs(number));
    round_to_digits(d, kSignificantDigits);
    round_to_digits(d, static_cast<long>(d.point) + fractionDigits);
    if (d.digits.empty()) return {};

    std::string out;
    if (number < 0) out.push_back('-');
    if (d.point > 0) {
        const auto point = static_cast<std::size_t>(d.point);
        std::string integerDigits = d.digits.substr(0, std::min(point, d.digits.size()));
        integerDigits.resize(point, '0');
        out += grouped(integerDigits);
    }
    const auto fractionStart = static_cast<std::size_t>(std::max(d.point, 0));
    if (d.digits.size() > fractionStart) {
        out.push_back('.');
        out.append(static_cast<std::size_t>(std::max(-d.point, 0)), '0');
        out.append(d.digits, fractionStart);
    }
    return out;
}

std::string number_text(int number) {
    if (number == 0) return {};
    // Magnitude in 64 bits so that the most negative int has one.
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(number));
    std::string out = number < 0 ? "-" : "";
    out += grouped(std::to_string(magnitude));
    return out;
}

std::string money_to_text(double money) {
    std::array<char, 32> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), money);
    return std::string(buf.data(), res.ptr);
}

std::string money_caption_text(double money) {
    if (!std::isfinite(money)) return number_text(money, 0);
    if (money == 0.0) return "0";
    if (std::fabs(money) < kTwoTo53 && money == std::floor(money)) {
        // A whole amount in fixed form is just its digits.
        std::array<char, 24> buf;
        const auto magnitude = static_cast<std::uint64_t>(std::fabs(money));
        char* start = buf.data();
        if (money < 0) *start++ = '-';
        const auto res = std::to_chars(start, buf.data() + buf.size(), magnitude);
        return std::string(buf.data(), res.ptr);
    }
    // The longest fixed form of a double is about 330 characters (the smallest subnormal).
    std::array<char, 400> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), money, std::chars_format::fixed);
    return std::string(buf.data(), res.ptr);
}

std::optional<double> money_from_text(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string normal(text);
    if (const std::size_t comma = normal.find(','); comma != std::string::npos) {
        if (normal.find('.') != std::string::npos || normal.find(',', comma + 1) != std::string::npos) {
            return std::nullopt;
        }
        normal[comma] = '.';
    }
    double value = 0.0;
    const char* end = normal.data() + normal.size();
    const auto res = std::from_chars(normal.data(), end, value, std::chars_format::general);
    if (res.ec != std::errc{} || res.ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace fr
