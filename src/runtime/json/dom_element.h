#pragma once
// json::Element over simdjson's DOM: the element keeps the DOM's own two-word reference.
#include <simdjson.h>

#include <cstring>
#include <type_traits>

#include "platform/json/element.h"

namespace json {

struct ElementAccess {
  template <class Ours, class Theirs>
  static void Store(Ours& ours, const Theirs& theirs) {
    static_assert(sizeof(Theirs) == sizeof(ours._raw) && std::is_trivially_copyable_v<Theirs>);
    std::memcpy(ours._raw, &theirs, sizeof(Theirs));
  }
  template <class Theirs, class Ours>
  static Theirs Load(const Ours& ours) {
    static_assert(sizeof(Theirs) == sizeof(ours._raw) && std::is_trivially_copyable_v<Theirs>);
    Theirs theirs;
    std::memcpy(&theirs, ours._raw, sizeof(Theirs));
    return theirs;
  }

  static Element Wrap(simdjson::dom::element dom) {
    Element out;
    Store(out, dom);
    return out;
  }
  static simdjson::dom::element Unwrap(const Element& element) { return Load<simdjson::dom::element>(element); }
  static Element::ArrayRange Items(simdjson::dom::array array) {
    Element::ArrayRange range;
    Store(range._begin, array.begin());
    Store(range._end, array.end());
    return range;
  }
  static Element::ObjectRange Members(simdjson::dom::object object) {
    Element::ObjectRange range;
    Store(range._begin, object.begin());
    Store(range._end, object.end());
    return range;
  }
};

}  // namespace json
