#pragma once
// Composite formatting of texts such as "{0:0.00}мб из {1:0.00}мб": placeholders
// {index[,alignment][:format]}, "{{" and "}}" for braces, standard numeric formats
// (F, N, D, P, E, G, X with an optional precision) and custom ones ("0.00", "#,##0.#",
// literals around the digits). Numbers are written with "." as the decimal point and ","
// as the group separator, and rounded half away from zero.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace TesmarGroup::Utility {

using FormatValue = std::variant<int64_t, float, double, std::string, bool>;

class FormatError : public std::invalid_argument {
 public:
  FormatError() : std::invalid_argument("Input string was not in a correct format.") {}
};

// The value's default text: shortest round-trip numbers, "True"/"False", the text itself.
std::string DefaultText(const FormatValue& value);
// The value under one format specifier (empty: the default text). Throws FormatError.
std::string FormatWith(const FormatValue& value, std::string_view format);
// Throws FormatError for a malformed format, an index without an argument or an alignment
// wider than 10 000 characters.
std::string FormatComposite(std::string_view format, std::span<const FormatValue> args);

}  // namespace TesmarGroup::Utility
