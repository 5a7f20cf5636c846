/*
 * Converts between simdjson's DOM types and the raw storage inside json::Element, its ranges and
 * their iterators. Wrap turns a DOM element into an Element, and Unwrap gets the reference back
 * for lists and objects; Store and Load do the same for iterators. The references point into the
 * parsed simdjson document, so they are valid only as long as it is.
 */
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
    // Copying bytes is sound only if the sizes match exactly and the type is trivially copyable; a
    // simdjson type that no longer fits stops the build here. Load must name the same type that
    // was stored.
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

  // Reads a scalar's value at once; keeps the reference of a list or object.
  static Element Wrap(simdjson::dom::element dom) {
    namespace d = simdjson::dom;
    // A JSON null changes nothing below, so it comes out as a default-constructed Element.
    Element out;
    switch (dom.type()) {
      case d::element_type::ARRAY:
      case d::element_type::OBJECT:
        out._kind = dom.type() == d::element_type::ARRAY ? ValueKind::Array : ValueKind::Object;
        static_assert(sizeof(d::element) == sizeof(out._value.reference) && std::is_trivially_copyable_v<d::element>);
        std::memcpy(out._value.reference, &dom, sizeof dom);
        break;
      case d::element_type::INT64:
        out._kind = ValueKind::Number;
        out._number = Element::Number::Int64;
        // value_unsafe skips the error check, which is fine here because the switch has already
        // established the type. The other scalar cases rely on the same.
        out._value.int64 = dom.get_int64().value_unsafe();
        break;
      case d::element_type::UINT64:
        out._kind = ValueKind::Number;
        out._number = Element::Number::UInt64;
        out._value.uint64 = dom.get_uint64().value_unsafe();
        break;
      case d::element_type::DOUBLE:
        out._kind = ValueKind::Number;
        out._value.real = dom.get_double().value_unsafe();
        break;
      case d::element_type::STRING: {
        out._kind = ValueKind::String;
        const std::string_view text = dom.get_string().value_unsafe();
        // The length is kept with the pointer because a JSON string may contain an escaped NUL, so
        // a terminator cannot mark its end.
        out._value.text = {text.data(), text.size()};
        break;
      }
      case d::element_type::BOOL:
        out._kind = ValueKind::Bool;
        out._value.boolean = dom.get_bool().value_unsafe();
        break;
      case d::element_type::NULL_VALUE: break;
    }
    return out;
  }
  // The list or object an element refers to.
  static simdjson::dom::element Unwrap(const Element& element) {
    // The element must be an Array or Object made by Wrap; for other kinds these bytes are not a
    // reference.
    simdjson::dom::element dom;
    std::memcpy(&dom, element._value.reference, sizeof dom);
    return dom;
  }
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
