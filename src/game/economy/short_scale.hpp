// ShortScale: short screen text for an amount. An amount of at least 1000 that has also reached the
// caller's threshold is brought down by powers of one thousand and written with a short-scale word
// ("million", "billion", ...) or a one-letter symbol ("M", "B", ...); a smaller one is written in full
// with thousands separators. Digits past the caller's number of fraction digits are cut off toward minus
// infinity, so a negative amount's last digit moves away from zero (-1.2345 at 3 digits: "-1.235").
// The Parse... names are the game's own; they format numbers and read no text.
//
// Choices made here:
// - Separators are always the invariant ',' and '.', whatever the device's language (see number_text).
// - A negative precision throws std::out_of_range whose message starts with "precision", before any text
//   is made. Callers pass 0 or more.
// - Parameters the game passes by reference are const references: nothing writes to them, and callers
//   can pass plain values.
// - An infinite amount gives the number text "Infinity" or "-Infinity" and no scale text.
// - When the amount times 10^precision overflows (a huge amount in full, or a precision past 38, where
//   10^precision has no single-precision value), there is nothing left to cut at that scale and the
//   amount itself is written, rather than the not-a-number the cut-off would make.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fr {

// A formatted amount in two parts: the number text and the scale text (empty when written in full).
struct ShortScaleData {
    std::string value;
    std::string symbol;
};

class ShortScale {
public:
    ShortScale() = delete;

    // Entry k names 10^(3(k+1)): "thousand" ... "centillion" (10^303). Three of the twenties are spelt
    // without their second n, as the game has always shown them.
    // clang-format off
    static constexpr std::array<std::string_view, 101> ShortScaleReference{
        // 0-9
        "thousand", "million", "billion", "trillion", "quadrillion", "quintillion", "sextillion",
        "septillion", "octillion", "nonillion",
        // 10-19
        "decillion", "undecillion", "duodecillion", "tredecillion", "quattuordecillion", "quindecillion",
        "sexdecillion", "septendecillion", "octodecillion", "novemdecillion",
        // 20-29
        "vigintillion", "unvigintillion", "duovigintillion", "trevigintillion", "quattuorvigintillion",
        "quinvigitillion", "sexvigintillion", "septenvigitillion", "octovigintillion", "novemvigitillion",
        // 30-39
        "trigintillion", "untrigintillion", "duotrigintillion", "tretrigintillion", "quattuortrigintillion",
        "quintrigintillion", "sextrigintillion", "septentrigintillion", "octotrigintillion",
        "novemtrigintillion",
        // 40-49
        "quadragintillion", "unquadragintillion", "duoquadragintillion", "trequadragintillion",
        "quattuorquadragintillion", "quinquadragintillion", "sexquadragintillion", "septenquadragintillion",
        "octoquadragintillion", "novemquadragintillion",
        // 50-59
        "quinquagintillion", "unquinquagintillion", "duoquinquagintillion", "trequinquagintillion",
        "quattuorquinquagintillion", "quinquinquagintillion", "sexquinquagintillion",
        "septenquinquagintillion", "octoquinquagintillion", "novemquinquagintillion",
        // 60-69
        "sexagintillion", "unsexagintillion", "duosexagintillion", "tresexagintillion",
        "quattuorsexagintillion", "quinsexagintillion", "sexsexagintillion", "septensexagintillion",
        "octosexagintillion", "novemsexagintillion",
        // 70-79
        "septuagintillion", "unseptuagintillion", "duoseptuagintillion", "treseptuagintillion",
        "quattuorseptuagintillion", "quinseptuagintillion", "sexseptuagintillion", "septenseptuagintillion",
        "octoseptuagintillion", "novemseptuagintillion",
        // 80-89
        "octogintillion", "unoctogintillion", "duooctogintillion", "treoctogintillion",
        "quattuoroctogintillion", "quinoctogintillion", "sexoctogintillion", "septenoctogintillion",
        "octooctogintillion", "novemoctogintillion",
        // 90-99
        "nonagintillion", "unnonagintillion", "duononagintillion", "trenonagintillion",
        "quattuornonagintillion", "quinnonagintillion", "sexnonagintillion", "septennonagintillion",
        "octononagintillion", "novemnonagintillion",
        // 100
        "centillion",
    };
    // clang-format on

    // Symbols for the first 11 entries of the same scale; case tells quadrillion "q" from quintillion "Q"
    // and sextillion "s" from septillion "S".
    static constexpr std::array<std::string_view, 11> ShortScaleSymbolReference{"K", "M", "B", "T", "q", "Q",
                                                                                "s", "S", "O", "N", "D"};

    // Number text, one space, scale text: ParseDouble(1234567.891, 3, 1e6, true) is "1.234 M" and an
    // amount written in full ends in the space ("999,999.5 ").
    static std::string ParseDouble(double value, const int& precision, double startShortScale,
                                   bool useSymbol);
    static ShortScaleData ParseDoubleSplit(double value, const int& precision, const double& startShortScale,
                                           const bool& useSymbol);
    static void ParseDoubleSplit(double value, ShortScaleData& data, const int& precision,
                                 const double& startShortScale, const bool& useSymbol);

    // As the double forms, with the amount, threshold and scaling steps in single precision.
    static std::string ParseFloat(float value, const int& precision, const float& startShortScale,
                                  const bool& useSymbol);
    static ShortScaleData ParseFloatSplit(float value, const int& precision, const float& startShortScale,
                                          const bool& useSymbol);
    static void ParseFloatSplit(float value, ShortScaleData& data, const int& precision,
                                const float& startShortScale, const bool& useSymbol);

    // As the double forms, but a scaled amount shows whole units only (1,500 gives "1 K"), and the most
    // negative int, which has no positive counterpart, is written in full.
    static std::string ParseInt(int value, const int& precision, const int& startShortScale,
                                const bool& useSymbol);
    static ShortScaleData ParseIntSplit(int value, const int& precision, const int& startShortScale,
                                        const bool& useSymbol);
    static void ParseIntSplit(int value, ShortScaleData& data, const int& precision,
                              const int& startShortScale, const bool& useSymbol);

private:
    static void ParseDoubleInternal(double value, std::string& strVal, std::string& symbol,
                                    const int& precision, double startShortScale, bool useSymbol);
    static void ParseFloatInternal(float value, std::string& strVal, std::string& symbol, int precision,
                                   float startShortScale, bool useSymbol);
    static void ParseIntInternal(int value, std::string& strVal, std::string& symbol, const int& precision,
                                 int startShortScale, bool useSymbol);
};

}  // namespace fr
