// Prints to_chars and from_chars results for a table of values, one per line. Built once for the
// desktop (the reference library) and once for the browser; the two outputs must be identical.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Modes 0 to 3 ask for the shortest digits that read back to the same value, with 0 leaving the
// notation to the library; they ignore the precision. Modes 4 to 6 use it, and any other number is
// treated like 6.
template <class T>
std::string print(T v, int mode, int precision = 0) {
    // The longest output here is well within this: the largest double in fixed notation with 3
    // decimals takes 309 + 1 + 3 = 313 characters.
    char buf[1024];
    std::to_chars_result r;
    switch (mode) {
        case 0:
            r = std::to_chars(buf, buf + sizeof buf, v);
            break;
        case 1:
            r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
            break;
        case 2:
            r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
            break;
        case 3:
            r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
            break;
        case 4:
            r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
            break;
        case 5:
            r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
            break;
        default:
            r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
            break;
    }
    if (r.ec != std::errc{}) return "error";
    // to_chars writes no terminating zero, so the end pointer marks the length.
    return std::string(buf, r.ptr);
}

// Gives the status, the number of characters consumed and the resulting value. In general format
// "12.5xyz" gives "ok 4 12.5", because parsing stops at the first character that does not fit, and
// "abc" gives "invalid 0 -7.25".
template <class T>
std::string parse(const std::string& text, std::chars_format fmt) {
    // from_chars leaves the value alone when it fails, so this start value shows up in the output
    // if nothing was stored. It is exact in both float and double and therefore prints alike for
    // each.
    T v = T(-7.25);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, fmt);
    const char* ec = r.ec == std::errc{}                      ? "ok"
                     : r.ec == std::errc::invalid_argument    ? "invalid"
                     : r.ec == std::errc::result_out_of_range ? "range"
                                                              : "other";
    std::string out = std::string(ec) + " " + std::to_string(r.ptr - text.data()) + " ";
    out += print(v, 0);
    return out;
}

}  // namespace

// The result is the printed text alone: a conversion that fails appears as a word in its line, and
// the exit status stays 0.
int main() {
    // Covers both zeros, the infinities, the smallest subnormal, the smallest normal and the
    // largest finite double, and values around the switch between notations: in mode 0, 1e5 prints
    // as 1e+05, which is shorter than 100000, while 123456 stays as it is. 9007199254740993 is
    // 2^53 + 1, which no double holds, so the literal is already rounded to 9007199254740992.
    const std::vector<double> doubles = {0.0,
                                         -0.0,
                                         1.0,
                                         -1.0,
                                         0.1,
                                         0.2,
                                         0.30000000000000004,
                                         1.5,
                                         100.0,
                                         1e5,
                                         123456.0,
                                         1234567.0,
                                         1e15,
                                         1e16,
                                         1e21,
                                         1e22,
                                         1.2345678901234567e30,
                                         5e-324,
                                         2.2250738585072014e-308,
                                         1.7976931348623157e308,
                                         1e-4,
                                         1e-5,
                                         0.000123,
                                         1234.5678,
                                         9007199254740993.0,
                                         33.333333333333336,
                                         1e100,
                                         3.14159,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         250.0,
                                         1e6,
                                         12000000.0,
                                         0.001,
                                         999999.0,
                                         9999999.0};
    for (double v : doubles) {
        // The last column asks for 40 decimals, far more than a double needs to read back, so it
        // exposes the exact binary value: 0.1 begins 1.00000000000000005551.
        std::printf("d %s | %s | %s | %s | %s | %s | %s | %s\n", print(v, 0).c_str(), print(v, 1).c_str(),
                    print(v, 2).c_str(), print(v, 3).c_str(), print(v, 4, 3).c_str(), print(v, 5, 4).c_str(),
                    print(v, 6, 5).c_str(), print(v, 5, 40).c_str());
    }
    // 16777216 is 2^24, beyond which a float no longer holds every integer; 1e-45 rounds to the
    // smallest subnormal, and 3.4028235e38 is the largest finite float.
    const std::vector<float> floats = {0.0f,        1.0f,          0.1f,   360.5f,      1e-3f,
                                       16777216.0f, 3.4028235e38f, 1e-45f, 0.33333334f, 720.0f,
                                       1280.0f,     12.625f,       1e10f};
    // The values stay float, so the shortest digits are those a float needs: 0.1f prints as 0.1,
    // where widening to double would give 0.10000000149011612.
    for (float v : floats) {
        std::printf("f %s | %s | %s | %s\n", print(v, 0).c_str(), print(v, 1).c_str(), print(v, 2).c_str(),
                    print(v, 3).c_str());
    }
    // Many of these are refused or read only in part: from_chars skips no leading spaces and takes
    // no plus sign before the number, so "  3" and "+4" are invalid, while "0x10" stops after its
    // 0 and "7e" after its 7. 1e400 is too large for a double, and 4e-320 fits one only as a
    // subnormal.
    const std::vector<std::string> texts = {"1.5",    "-2.25e3", "  3",  "+4",  "0x10",  "1e400",
                                            "1e-400", "inf",     "-nan", "abc", "",      "12.5xyz",
                                            "7e",     "1e+2",    ".5",   "5.",  "4e-320"};
    for (const auto& t : texts) {
        // The format changes the outcome for the same text: "1e+2" is 100 in general, but fixed
        // stops at the e and gives 1, while "1.5" is invalid in scientific, which demands an
        // exponent. The brackets keep leading spaces visible.
        std::printf("p [%s] %s | %s | %s | f %s\n", t.c_str(),
                    parse<double>(t, std::chars_format::general).c_str(),
                    parse<double>(t, std::chars_format::fixed).c_str(),
                    parse<double>(t, std::chars_format::scientific).c_str(),
                    parse<float>(t, std::chars_format::general).c_str());
    }
    return 0;
}
