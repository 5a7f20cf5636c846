/*
 * Formats values into text with numbered placeholders, standard specifiers and custom digit
 * patterns. FormatComposite parses the placeholders and passes each value with its specifier to
 * FormatWith, which chooses between default text, Standard and Custom. Fixed, grouped, percent and
 * custom output goes through Decimal, a number held as digit strings, so rounding works on decimal
 * digits and not on binary fractions. Malformed input throws FormatError.
 */
#include "TesmarGroup.Utility/composite_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace TesmarGroup::Utility {

namespace {

// A number as decimal digits: sign, integer digits (no leading zeros but "0"), fraction digits.
struct Decimal {
  bool negative = false;
  std::string integer = "0";
  std::string fraction;
};

Decimal FromInteger(int64_t v) {
  Decimal d;
  d.negative = v < 0;
  // Negating in unsigned arithmetic keeps the smallest int64_t valid, whose magnitude does not fit
  // in the signed type.
  const uint64_t magnitude = d.negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  d.integer = std::to_string(magnitude);
  return d;
}

// Enough digits past `decimals` that rounding at `decimals` sees the true value.
Decimal FromDouble(double v, int decimals) {
  Decimal d;
  // Negative zero counts as positive, so it gets no minus sign.
  d.negative = std::signbit(v) && v != 0;
  // The largest finite double has 309 integer digits; the rest leaves room for the point and the
  // decimals + 25 fraction digits.
  std::vector<char> buf(400 + static_cast<size_t>(decimals) + 40);
  // The extra digits show that 2.675 is really stored as 2.67499..., so two decimals give 2.67.
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::fixed, decimals + 25);
  std::string s(buf.data(), r.ptr);
  auto dot = s.find('.');
  d.integer = s.substr(0, dot);
  d.fraction = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  return d;
}

// Rounds half away from zero to `decimals` fraction digits (padding with zeros).
void Round(Decimal& d, int decimals) {
  const auto keep = static_cast<size_t>(decimals);
  if (d.fraction.size() <= keep) {
    d.fraction.append(keep - d.fraction.size(), '0');
    return;
  }
  // The first dropped digit alone decides, as half rounds up in magnitude.
  const bool up = d.fraction[keep] >= '5';
  d.fraction.resize(keep);
  if (!up) return;
  // Integer and fraction are joined so that a carry can cross the point. 9.996 at two decimals
  // becomes 999, carries to 000, gets a leading 1 and is split again as 10 and 00.
  std::string digits = d.integer + d.fraction;
  int i = static_cast<int>(digits.size()) - 1;
  for (; i >= 0; --i) {
    if (digits[i] == '9') {
      digits[i] = '0';
      continue;
    }
    ++digits[i];
    break;
  }
  if (i < 0) digits.insert(digits.begin(), '1');
  d.integer = digits.substr(0, digits.size() - keep);
  d.fraction = digits.substr(digits.size() - keep);
}

bool IsZero(const Decimal& d) {
  return std::all_of(d.integer.begin(), d.integer.end(), [](char c) { return c == '0'; }) &&
         std::all_of(d.fraction.begin(), d.fraction.end(), [](char c) { return c == '0'; });
}

// Puts a comma wherever a multiple of three digits is left, so 1234567 becomes 1,234,567. Expects
// digits only, without a sign.
std::string Group(const std::string& integer) {
  std::string out;
  const size_t n = integer.size();
  for (size_t i = 0; i < n; ++i) {
    out += integer[i];
    const size_t left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return out;
}

bool IsInteger(const FormatValue& v) { return std::holds_alternative<int64_t>(v); }

// Takes numbers only; std::get throws for a bool or a string, which FormatWith has already
// handled.
double AsDouble(const FormatValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (auto* f = std::get_if<float>(&v)) return *f;
  return std::get<double>(v);
}

Decimal ToDecimal(const FormatValue& v, int decimals) {
  Decimal d = IsInteger(v) ? FromInteger(std::get<int64_t>(v)) : FromDouble(AsDouble(v), decimals);
  Round(d, decimals);
  return d;
}

// Shortest round-trip text, with an exponent (as "1E+15", "1E-05") for very large or small values.
template <class F>
std::string Shortest(F v, int maxExponent) {
  // NaN and infinity have no exponent, which the parsing below needs.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-∞" : "∞";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, r.ptr);
  auto e = s.find('e');
  const int exponent = std::stoi(s.substr(e + 1));
  // Fixed notation is used from 0.0001 up to the limit. With a limit of 7, 1234567 stays as it is
  // and 10000000 becomes 1E+07.
  if (exponent > -5 && exponent < maxExponent) {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
  }
  std::string mantissa = s.substr(0, e);
  std::string exp = std::to_string(std::abs(exponent));
  if (exp.size() < 2) exp.insert(exp.begin(), '0');
  return mantissa + "E" + (exponent < 0 ? "-" : "+") + exp;
}

int Precision(std::string_view digits, int fallback) {
  if (digits.empty()) return fallback;
  int p = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') throw FormatError();
    p = p * 10 + (c - '0');
    // Checked after each digit, so a long run of digits cannot overflow the int.
    if (p > 99) throw FormatError();
  }
  return p;
}

std::string Standard(const FormatValue& v, char kind, int precision, bool hasPrecision) {
  switch (kind) {
    case 'F':
    case 'f': {
      Decimal d = ToDecimal(v, hasPrecision ? precision : 2);
      std::string out = d.integer + (d.fraction.empty() ? "" : "." + d.fraction);
      // The sign is dropped once rounding leaves only zeros, so -0.001 with F2 gives 0.00.
      return (d.negative && !IsZero(d) ? "-" : "") + out;
    }
    case 'N':
    case 'n': {
      Decimal d = ToDecimal(v, hasPrecision ? precision : 2);
      std::string out = Group(d.integer) + (d.fraction.empty() ? "" : "." + d.fraction);
      return (d.negative && !IsZero(d) ? "-" : "") + out;
    }
    case 'P':
    case 'p': {
      // Scaling comes before rounding: 0.256 becomes 25.6 and is shown as 25.60 %.
      const FormatValue scaled = AsDouble(v) * 100.0;
      return Standard(scaled, 'N', hasPrecision ? precision : 2, true) + " %";
    }
    case 'D':
    case 'd': {
      if (!IsInteger(v)) throw FormatError();
      Decimal d = FromInteger(std::get<int64_t>(v));
      std::string digits = d.integer;
      // Precision is the minimum number of digits and leaves out the sign, so -7 with D3 gives
      // -007.
      if (static_cast<int>(digits.size()) < precision) digits.insert(0, precision - digits.size(), '0');
      return (d.negative ? "-" : "") + digits;
    }
    case 'X':
    case 'x': {
      if (!IsInteger(v)) throw FormatError();
      char buf[32];
      // A negative value is written as its 64-bit two's complement, so -1 gives sixteen F digits.
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(std::get<int64_t>(v)), 16);
      std::string digits(buf, r.ptr);
      if (kind == 'X')
        std::transform(digits.begin(), digits.end(), digits.begin(),
                       [](char c) { return static_cast<char>(std::toupper(c)); });
      if (static_cast<int>(digits.size()) < precision) digits.insert(0, precision - digits.size(), '0');
      return digits;
    }
    case 'E':
    case 'e': {
      const double x = AsDouble(v);
      char buf[128];
      auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, hasPrecision ? precision : 6);
      std::string s(buf, r.ptr);
      auto e = s.find('e');
      // The exponent is rebuilt because to_chars writes at least two digits and this format has at
      // least three: 1234.5 with E2 gives 1.23E+003.
      const int exponent = std::stoi(s.substr(e + 1));
      std::string exp = std::to_string(std::abs(exponent));
      while (exp.size() < 3) exp.insert(exp.begin(), '0');
      return s.substr(0, e) + (kind == 'E' ? "E" : "e") + (exponent < 0 ? "-" : "+") + exp;
    }
    case 'G':
    case 'g':
    case 'R':
    case 'r':
      // Precision counts only for G with a float or double; R and integers use the default text.
      if (!hasPrecision || precision == 0 || kind == 'R' || kind == 'r') return DefaultText(v);
      if (IsInteger(v)) return DefaultText(v);
      {
        char buf[128];
        auto r = std::to_chars(buf, buf + sizeof buf, AsDouble(v), std::chars_format::general, precision);
        return std::string(buf, r.ptr);
      }
    default: throw FormatError();
  }
}

// Literal text of a custom format: quotes and backslash escapes removed.
std::string Literal(std::string_view s, int& percents) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // An escaped character is copied as it is, so an escaped percent sign does not scale the
    // value. A backslash at the very end is kept.
    if (c == '\\' && i + 1 < s.size()) {
      out += s[++i];
    } else if (c == '\'' || c == '"') {
      auto end = s.find(c, i + 1);
      // A quote that is never closed runs to the end of the text.
      if (end == std::string_view::npos) end = s.size();
      out.append(s.substr(i + 1, end - i - 1));
      i = end;
    } else {
      if (c == '%') ++percents;
      out += c;
    }
  }
  return out;
}

std::string Custom(const FormatValue& v, std::string_view format) {
  // Only the first section; a negative value gets a leading minus sign.
  auto semicolon = format.find(';');
  if (semicolon != std::string_view::npos) format = format.substr(0, semicolon);
  const auto first = format.find_first_of("0#");
  // Without a digit placeholder only the literal text is shown and the value does not appear.
  if (first == std::string_view::npos) {
    int percents = 0;
    return Literal(format, percents);
  }
  const auto last = format.find_last_of("0#");
  int percents = 0;
  std::string prefix = Literal(format.substr(0, first), percents);
  // The pattern runs from the first to the last placeholder. For #,##0.## it asks for grouping, at
  // least one integer digit and up to two fraction digits, so 1234.5 gives 1,234.5.
  std::string_view core = format.substr(first, last - first + 1);
  std::string suffix = Literal(format.substr(last + 1), percents);
  if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);  // "0." shows no point

  const auto dot = core.find('.');
  std::string_view intPart = core.substr(0, dot);
  std::string_view fracPart = dot == std::string_view::npos ? std::string_view() : core.substr(dot + 1);
  const int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
  const bool grouping = intPart.find(',') != std::string_view::npos;
  const int minFrac = static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '0'));
  const int maxFrac = minFrac + static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '#'));

  FormatValue scaled = v;
  // Each unquoted percent sign multiplies by 100, so 0.256 with 0.0% gives 25.6%.
  if (percents > 0) scaled = AsDouble(v) * std::pow(100.0, percents);
  Decimal d = ToDecimal(scaled, maxFrac);
  while (static_cast<int>(d.fraction.size()) > minFrac && d.fraction.back() == '0') d.fraction.pop_back();
  std::string integer = d.integer;
  // Leading zeros go first and are then put back up to the minimum, so 0.5 with #.## gives .5 and
  // with 0.## gives 0.5.
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  if (static_cast<int>(integer.size()) < minInt) integer.insert(0, minInt - integer.size(), '0');
  if (grouping) integer = Group(integer);
  std::string body = integer + (d.fraction.empty() ? "" : "." + d.fraction);
  const bool negative = d.negative && !IsZero(d);
  return (negative ? "-" : "") + prefix + body + suffix;
}

// Wider padding is no label's; unbounded, a format text could ask for gigabytes.
constexpr int kMaxAlignment = 10'000;

// Counts the bytes that begin a character, so padding goes by characters: the infinity sign is
// three bytes but one place wide.
size_t CharCount(const std::string& s) {
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string DefaultText(const FormatValue& value) {
  if (auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  // The limits of 7 and 15 set where a float and a double change to an exponent.
  if (auto* f = std::get_if<float>(&value)) return Shortest(*f, 7);
  if (auto* d = std::get_if<double>(&value)) return Shortest(*d, 15);
  if (auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  return std::get<std::string>(value);
}

std::string FormatWith(const FormatValue& value, std::string_view format) {
  if (format.empty()) return DefaultText(value);
  // Texts and flags ignore format specifiers.
  if (std::holds_alternative<std::string>(value) || std::holds_alternative<bool>(value)) return DefaultText(value);
  const char kind = format[0];
  // A letter with at most two digits is a standard specifier. Anything else, such as 0.00, is a
  // custom pattern.
  if (std::isalpha(static_cast<unsigned char>(kind)) && format.size() <= 3 &&
      std::all_of(format.begin() + 1, format.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const bool hasPrecision = format.size() > 1;
    return Standard(value, kind, Precision(format.substr(1), 0), hasPrecision);
  }
  return Custom(value, format);
}

std::string FormatComposite(std::string_view format, std::span<const FormatValue> args) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '}') {
      // Doubled braces stand for one, so {{0}} gives the text {0}. A single closing brace outside
      // a placeholder is an error.
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      throw FormatError();
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    // The first closing brace ends the placeholder, so a specifier cannot contain one.
    const auto close = format.find('}', i + 1);
    if (close == std::string_view::npos) throw FormatError();
    std::string_view item = format.substr(i + 1, close - i - 1);
    i = close;
    std::string_view itemFormat;
    // The colon is split off before the comma is looked for, because a specifier such as #,##0 has
    // commas of its own.
    if (auto colon = item.find(':'); colon != std::string_view::npos) {
      itemFormat = item.substr(colon + 1);
      item = item.substr(0, colon);
    }
    int alignment = 0;
    if (auto comma = item.find(','); comma != std::string_view::npos) {
      std::string_view a = item.substr(comma + 1);
      while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
      while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
      auto r = std::from_chars(a.data(), a.data() + a.size(), alignment);
      // The whole text has to be a number; trailing characters are an error and are not ignored.
      if (a.empty() || r.ec != std::errc() || r.ptr != a.data() + a.size()) throw FormatError();
      if (alignment < -kMaxAlignment || alignment > kMaxAlignment) throw FormatError();
      item = item.substr(0, comma);
    }
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    size_t index = 0;
    // Parsing into an unsigned type rejects a negative index.
    auto r = std::from_chars(item.data(), item.data() + item.size(), index);
    if (item.empty() || r.ec != std::errc() || r.ptr != item.data() + item.size()) throw FormatError();
    if (index >= args.size()) throw FormatError();
    std::string text = FormatWith(args[index], itemFormat);
    const size_t width = static_cast<size_t>(std::abs(alignment));
    const size_t length = CharCount(text);
    if (length < width) {
      // A positive alignment pads on the left and a negative one on the right: {0,6:F1} with 2.5
      // gives three spaces and then 2.5. Longer text is never cut.
      if (alignment > 0)
        text.insert(0, width - length, ' ');
      else
        text.append(width - length, ' ');
    }
    out += text;
  }
  return out;
}

}  // namespace TesmarGroup::Utility
