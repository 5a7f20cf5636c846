// The composite formatter: any format text with arguments of every kind either formats or throws
// FormatError; so does any single format specifier.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "TesmarGroup.Utility/composite_format.h"

namespace {

// Picks one of five kinds; the type of the returned expression decides what the FormatValue holds.
TesmarGroup::Utility::FormatValue ConsumeValue(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0: return input.ConsumeIntegral<int64_t>();
    case 1: return input.ConsumeFloatingPoint<float>();
    case 2: return input.ConsumeFloatingPoint<double>();
    case 3: return input.ConsumeRandomLengthString(16);
    default: return input.ConsumeBool();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace TesmarGroup::Utility;
  FuzzedDataProvider input(data, size);
  std::vector<FormatValue> args(input.ConsumeIntegralInRange<std::size_t>(0, 3));
  for (FormatValue& arg : args) arg = ConsumeValue(input);
  std::string specifier = input.ConsumeRandomLengthString(16);
  // Takes everything that is left, so it has to come after the other reads.
  std::string format = input.ConsumeRemainingBytesAsString();
  try {
    // front() needs at least one argument. This call has its own try, so a refused specifier does
    // not keep the format text below from being tested; an exception of another type ends the run.
    if (!args.empty()) (void)FormatWith(args.front(), specifier);
  } catch (const FormatError&) {}
  try {
    (void)FormatComposite(format, args);
  } catch (const FormatError&) {}
  return 0;
}
