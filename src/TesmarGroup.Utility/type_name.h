#pragma once
// A readable full name of a type: its own `FullName` when it declares one, else the
// demangled C++ name.
#include <string>
#include <typeinfo>

namespace TesmarGroup::Utility {

std::string Demangle(const char* mangled);

template <class T>
std::string FullTypeName() {
  if constexpr (requires { T::FullName; })
    return std::string(T::FullName);
  else
    return Demangle(typeid(T).name());
}

}  // namespace TesmarGroup::Utility
