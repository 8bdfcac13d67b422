/*
 * Turns an amount into a number text and a scale text. The public forms of each number type differ
 * only in how they hand the result back (one joined string, a new ShortScaleData or the caller's
 * own) and all lead to that type's Internal method. That method checks the precision, takes the
 * sign off, steps the amount down by thousands while counting table entries, puts the sign back
 * and calls number_text(). The double and float paths also cut off surplus digits first; the int
 * path has none. No state is kept between calls.
 */
#include "game/economy/short_scale.hpp"

#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>

#include "game/economy/number_text.hpp"

namespace fr {
namespace {

// Largest n for which 10^n is a finite float.
constexpr int kLargestFloatPowerOfTen = 38;

// Called first in each Internal method, so when it throws the caller's strings are still as they
// were.
void require_precision(int precision) {
    if (precision < 0) {
        throw std::out_of_range("precision must be 0 or more, got " + std::to_string(precision));
    }
}

// 10^precision as the game has always computed it: in single precision, then widened.
double scaling_factor(int precision) {
    // Converting 10^39 to float would be undefined, as it is out of range. Infinity instead makes
    // the product in cut_off() infinite, which returns the amount uncut.
    if (precision > kLargestFloatPowerOfTen) return std::numeric_limits<double>::infinity();
    // Single precision holds powers of ten exactly only up to 10^10; from 10^11 on the factor is a
    // rounded one, and the cut digits depend on that.
    return static_cast<double>(static_cast<float>(std::pow(10.0, precision)));
}

// Cuts `number` down to a multiple of 1/p, toward minus infinity.
double cut_off(double number, double p) {
    // The cut comes before number_text() because that one rounds: 1.239 with p = 100 gives 123.9,
    // then 123, then 1.23, where rounding alone would show 1.24. For -1.231 the floor of -123.1 is
    // -124, so -1.24.
    const double scaled = number * p;
    // An overflowing product means the number has no digits at that scale to cut.
    if (!std::isfinite(scaled)) return number;
    return std::floor(scaled) / p;
}

// The table's length also bounds the scaling loops: 101 words or 11 symbols. The span points into
// static arrays, so it stays valid after the return.
std::span<const std::string_view> scale_table(bool useSymbol) {
    if (useSymbol) return ShortScale::ShortScaleSymbolReference;
    return ShortScale::ShortScaleReference;
}

// Two's-complement negation: the most negative int stays as it is.
int negate_wrapping(int v) {
    // Unsigned arithmetic wraps where negating the most negative int as a signed value would be
    // undefined.
    return static_cast<int>(0u - static_cast<unsigned>(v));
}

std::string joined(const std::string& strVal, const std::string& symbol) {
    return strVal + " " + symbol;
}

}  // namespace

// Works on the magnitude so that one set of comparisons serves both signs. 1234567.891 at
// precision 3 with threshold 1e6 goes to 1234.567891 (entry 0), then 1.234567891 (entry 1, "M"),
// and is cut to 1.234.
void ShortScale::ParseDoubleInternal(double value, std::string& strVal, std::string& symbol,
                                     const int& precision, double startShortScale, bool useSymbol) {
    require_precision(precision);
    const double p = scaling_factor(precision);
    double sign;
    if (value < 0) {
        value = -value;
        sign = -1;
    } else if (value > 0) {
        sign = 1;
    } else {
        // Not-a-number also lands here, as it is neither below nor above 0. Zero needs its own
        // text because number_text() would give an empty string.
        strVal = "0";
        symbol.clear();
        return;
    }
    symbol.clear();
    // Infinity never drops below 1000, so the loop below would run to the table's end and add its
    // last name.
    if (std::isinf(value)) {
        strVal = number_text(sign * value, precision);
        return;
    }
    // Both limits must be reached: with a threshold of 10, 500 is still written in full. The test
    // against 1000 also guarantees that the loop runs at least once, so i is a valid index
    // afterwards.
    if (!(value < 1000 || value < startShortScale)) {
        const auto table = scale_table(useSymbol);
        const int last = static_cast<int>(table.size()) - 1;
        // At the last entry the loop stops even if 1000 or more is left: with symbols, about 5e37
        // shows as some 50,000 "D".
        int i = -1;
        // Step by step, not one division: the last digits of the result depend on it.
        while (i < last && value >= 1000) {
            ++i;
            value *= 0.001;
        }
        symbol = table[static_cast<std::size_t>(i)];
    }
    // The sign returns before the cut, as the floor must see the signed number. A positive amount
    // smaller than one unit of the last shown digit is cut to 0, and its number text is then
    // empty, not "0".
    strVal = number_text(cut_off(sign * value, p), precision);
}

void ShortScale::ParseFloatInternal(float value, std::string& strVal, std::string& symbol, int precision,
                                    float startShortScale, bool useSymbol) {
    require_precision(precision);
    const double p = scaling_factor(precision);
    float sign;
    if (value < 0) {
        value = -value;
        sign = -1;
    } else if (value > 0) {
        sign = 1;
    } else {
        strVal = "0";
        symbol.clear();
        return;
    }
    symbol.clear();
    if (std::isinf(value)) {
        strVal = number_text(static_cast<double>(sign * value), precision);
        return;
    }
    if (!(value < 1000.0f || value < startShortScale)) {
        const auto table = scale_table(useSymbol);
        const int last = static_cast<int>(table.size()) - 1;
        int i = -1;
        while (i < last && value >= 1000.0f) {
            ++i;
            // Stays in single precision at each step; widening to double earlier would change the
            // last digits shown. Only the finished value is widened, for the cut.
            value *= 0.001f;
        }
        symbol = table[static_cast<std::size_t>(i)];
    }
    strVal = number_text(cut_off(static_cast<double>(sign * value), p), precision);
}

void ShortScale::ParseIntInternal(int value, std::string& strVal, std::string& symbol, const int& precision,
                                  int startShortScale, bool useSymbol) {
    require_precision(precision);
    symbol.clear();
    if (value == 0) {
        strVal = "0";
        return;
    }
    const bool negative = value < 0;
    if (negative) value = negate_wrapping(value);
    // The most negative int is still negative here, so it counts as below 1000 and skips the
    // scaling.
    if (!(value < 1000 || value < startShortScale)) {
        const auto table = scale_table(useSymbol);
        const int last = static_cast<int>(table.size()) - 1;
        int i = -1;
        do {
            ++i;
            // Each step drops the fraction: 1,234,567 becomes 1234, then 1, "M". Going through
            // float rounds large values first: 999,999,999 becomes 1,000,000,000 and ends as 1
            // "B".
            value = static_cast<int>(static_cast<double>(static_cast<float>(value)) * 0.001);
        } while (i < last && value >= 1000);
        symbol = table[static_cast<std::size_t>(i)];
    }
    // The precision has no effect on the digits here; it is only checked for being negative.
    strVal = number_text(negative ? negate_wrapping(value) : value);
}

std::string ShortScale::ParseDouble(double value, const int& precision, double startShortScale,
                                    bool useSymbol) {
    std::string strVal, symbol;
    ParseDoubleInternal(value, strVal, symbol, precision, startShortScale, useSymbol);
    return joined(strVal, symbol);
}

ShortScaleData ShortScale::ParseDoubleSplit(double value, const int& precision, const double& startShortScale,
                                            const bool& useSymbol) {
    ShortScaleData data;
    ParseDoubleInternal(value, data.value, data.symbol, precision, startShortScale, useSymbol);
    return data;
}

// Both fields are replaced on every call that returns, so one ShortScaleData can be reused without
// an old symbol staying behind.
void ShortScale::ParseDoubleSplit(double value, ShortScaleData& data, const int& precision,
                                  const double& startShortScale, const bool& useSymbol) {
    ParseDoubleInternal(value, data.value, data.symbol, precision, startShortScale, useSymbol);
}

std::string ShortScale::ParseFloat(float value, const int& precision, const float& startShortScale,
                                   const bool& useSymbol) {
    std::string strVal, symbol;
    ParseFloatInternal(value, strVal, symbol, precision, startShortScale, useSymbol);
    return joined(strVal, symbol);
}

ShortScaleData ShortScale::ParseFloatSplit(float value, const int& precision, const float& startShortScale,
                                           const bool& useSymbol) {
    ShortScaleData data;
    ParseFloatInternal(value, data.value, data.symbol, precision, startShortScale, useSymbol);
    return data;
}

void ShortScale::ParseFloatSplit(float value, ShortScaleData& data, const int& precision,
                                 const float& startShortScale, const bool& useSymbol) {
    ParseFloatInternal(value, data.value, data.symbol, precision, startShortScale, useSymbol);
}

std::string ShortScale::ParseInt(int value, const int& precision, const int& startShortScale,
                                 const bool& useSymbol) {
    std::string strVal, symbol;
    ParseIntInternal(value, strVal, symbol, precision, startShortScale, useSymbol);
    return joined(strVal, symbol);
}

ShortScaleData ShortScale::ParseIntSplit(int value, const int& precision, const int& startShortScale,
                                         const bool& useSymbol) {
    ShortScaleData data;
    ParseIntInternal(value, data.value, data.symbol, precision, startShortScale, useSymbol);
    return data;
}

// An amount below the threshold leaves the symbol empty: 1500 with a threshold of 10000 gives
// "1,500".
void ShortScale::ParseIntSplit(int value, ShortScaleData& data, const int& precision,
                               const int& startShortScale, const bool& useSymbol) {
    ParseIntInternal(value, data.value, data.symbol, precision, startShortScale, useSymbol);
}

}  // namespace fr
