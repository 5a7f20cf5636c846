#pragma once
// Component types that design-time content may name. Each type registers, next to its own
// definition, its name, a short table of design-time fields (name -> member or setter) and the
// operations that design-time events may call:
//
//   const engine::ComponentType& kLogin = engine::RegisterComponent<Login>("Login")
//       .Field("username", &Login::username)
//       .Operation("LoginAsync", &Login::LoginAsync);
//
// The table is type metadata, filled while the program starts and read-only afterwards. A field
// reader checks a JSON value against the file it comes from (references by path, pictures by
// content path) and returns the setter that applies it once the file's objects exist, so that a
// file is refused as a whole before anything is built.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/animation_curve.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"
#include "platform/json.h"

namespace engine {

// A value a content file cannot have; `pointer` is relative to the value the reader was given.
class FieldError : public std::runtime_error {
 public:
  FieldError(std::string pointer, const std::string& message)
      : std::runtime_error(message), pointer(std::move(pointer)) {}
  std::string pointer;
};

struct ComponentType;

// What a field reader may ask of the file being checked. Indices name the file's objects and
// their components in file order.
class FieldScope {
 public:
  virtual ~FieldScope() = default;
  virtual int FindObject(std::string_view path) const = 0;  // -1 when no object has that path
  // The first component of the object whose type `accepts`, or -1.
  virtual int FindComponent(int object, const std::function<bool(const ComponentType&)>& accepts) const = 0;
  virtual SpritePtr FindSprite(std::string_view contentPath) const = 0;  // null when absent
};

// The objects built from a checked file, by the scope's indices.
class BuiltObjects {
 public:
  virtual ~BuiltObjects() = default;
  virtual GameObject* ObjectAt(int object) const = 0;
  virtual Component* ComponentAt(int object, int component) const = 0;
};

using FieldSetter = std::function<void(Component&, const BuiltObjects&)>;
// Throws FieldError when the value does not fit.
using FieldReader = std::function<FieldSetter(const nlohmann::json& value, const FieldScope& scope)>;

struct FieldInfo {
  std::string name;
  FieldReader read;
};

// The one argument of a design-time event's call.
using OperationArgument = std::variant<std::monostate, std::string, int, float, bool>;
enum class ArgumentKind { None, Text, Int, Float, Bool };

struct OperationInfo {
  std::string name;
  ArgumentKind parameter = ArgumentKind::None;
  std::function<void(Component&, const OperationArgument&)> call;
  // A receiver takes an event's values as they are (an offset, two numbers): `receives` is the
  // std::tuple of its parameter types, and `receive` is called with a pointer to such a tuple.
  const std::type_info* receives = nullptr;
  std::function<void(Component&, const void* values)> receive;
};

struct ComponentType {
  std::string name;
  std::function<Component*(GameObject&)> add;
  void (*throwPointer)() = nullptr;  // throws a null pointer of the type: answers "is it a T?"
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  const FieldInfo* FindField(std::string_view field) const {
    for (auto& f : fields)
      if (f.name == field) return &f;
    return nullptr;
  }
  const OperationInfo* FindOperation(std::string_view operation) const {
    for (auto& o : operations)
      if (o.name == operation) return &o;
    return nullptr;
  }
  // Whether components of this type are a T (T itself or a public base of it).
  template <class T>
  bool Is() const {
    try {
      throwPointer();
    } catch (T*) { return true; } catch (...) {
    }
    return false;
  }
};

class ComponentTypes {
 public:
  static const ComponentType* Find(std::string_view name);
  static std::vector<std::string> names();
  // Used by RegisterComponent; a second type with the same name is a programming error.
  static ComponentType& Add(std::string name);
};

namespace detail {

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
  using Target = T;
};

// Lists of references or pictures: each item is read as a field of its own type.
template <class T>
struct IsItemList : std::false_type {};
template <class T>
struct IsItemList<std::vector<Handle<T>>> : std::true_type {};
template <>
struct IsItemList<std::vector<SpritePtr>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Value = T;
};

template <class T>
struct IsRecordList : std::false_type {};
template <class T>
struct IsRecordList<std::vector<T>> : std::bool_constant<json::IsRecord<T>> {};

template <class T>
struct IsUnityEvent : std::false_type {};
template <class... A>
struct IsUnityEvent<UnityEvent<A...>> : std::true_type {};

template <class... A>
struct FirstOf {
  using type = void;
};
template <class H, class... R>
struct FirstOf<H, R...> {
  using type = H;
};

template <class T>
constexpr ArgumentKind KindOf() {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, std::string>)
    return ArgumentKind::Text;
  else if constexpr (std::is_same_v<D, bool>)
    return ArgumentKind::Bool;
  else if constexpr (std::is_same_v<D, int>)
    return ArgumentKind::Int;
  else if constexpr (std::is_same_v<D, float>)
    return ArgumentKind::Float;
  else
    return ArgumentKind::None;
}

const char* KindName(ArgumentKind kind);
std::string JsonKindName(const nlohmann::json& value);
// The object's index, or FieldError at "/ref".
int ResolveObject(const nlohmann::json& value, const FieldScope& scope);
// A listener's target and operation, checked: {"target", "component", "operation", "argument"?}.
struct CheckedListener {
  int object = -1;
  int component = -1;
  const OperationInfo* operation = nullptr;
  OperationArgument argument;
  bool passEventValue = false;  // the operation takes the event's own value
};
// `eventValues`: the std::tuple of the event's value types, which a receiver must take.
CheckedListener CheckListener(const nlohmann::json& value, const FieldScope& scope, ArgumentKind eventValue,
                              const std::type_info& eventValues);
// A curve: a number (that value at every time), a list of keys [{"time", "value", "inTangent",
// "outTangent"}] or one of {"constant": [t0, t1, v]}, {"linear": [t0, v0, t1, v1]},
// {"easeInOut": [t0, v0, t1, v1]}.
AnimationCurve ReadCurve(const nlohmann::json& value);

template <class F>
F ReadScalar(const nlohmann::json& v) {
  if constexpr (std::is_same_v<F, bool>) {
    if (!v.is_boolean()) throw FieldError("", "expected a bool, found " + JsonKindName(v));
    return v.get<bool>();
  } else if constexpr (std::is_integral_v<F>) {
    if (!v.is_number_integer()) throw FieldError("", "expected an integer, found " + JsonKindName(v));
    const auto n = v.get<int64_t>();
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      throw FieldError("", "the number is out of range");
    if (n < static_cast<int64_t>(std::numeric_limits<F>::min()) ||
        (n > 0 && static_cast<uint64_t>(n) > static_cast<uint64_t>(std::numeric_limits<F>::max())))
      throw FieldError("", "the number is out of range");
    return static_cast<F>(n);
  } else if constexpr (std::is_floating_point_v<F>) {
    if (!v.is_number()) throw FieldError("", "expected a number, found " + JsonKindName(v));
    return static_cast<F>(v.get<double>());
  } else if constexpr (std::is_same_v<F, std::string>) {
    if (!v.is_string()) throw FieldError("", "expected a text, found " + JsonKindName(v));
    return v.get<std::string>();
  } else if constexpr (std::is_same_v<F, std::vector<std::string>>) {
    if (!v.is_array()) throw FieldError("", "expected a list of texts, found " + JsonKindName(v));
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_string()) throw FieldError("/" + std::to_string(i), "expected a text, found " + JsonKindName(v[i]));
      out.push_back(v[i].get<std::string>());
    }
    return out;
  } else if constexpr (std::is_same_v<F, Color>) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4)
      throw FieldError("", "expected a colour [r, g, b] or [r, g, b, a], found " + JsonKindName(v));
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number())
        throw FieldError("/" + std::to_string(i), "expected a number, found " + JsonKindName(v[i]));
      c[i] = v[i].get<float>();
    }
    return Color{c[0], c[1], c[2], c[3]};
  } else if constexpr (std::is_same_v<F, Vector3>) {
    if (!v.is_array() || v.size() != 3) throw FieldError("", "expected [x, y, z], found " + JsonKindName(v));
    for (size_t i = 0; i < 3; ++i)
      if (!v[i].is_number())
        throw FieldError("/" + std::to_string(i), "expected a number, found " + JsonKindName(v[i]));
    return Vector3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  } else if constexpr (std::is_same_v<F, AnimationCurve>) {
    return ReadCurve(v);
  } else if constexpr (std::is_same_v<F, Vector2>) {
    if (!v.is_array() || v.size() != 2) throw FieldError("", "expected [x, y], found " + JsonKindName(v));
    for (size_t i = 0; i < 2; ++i)
      if (!v[i].is_number())
        throw FieldError("/" + std::to_string(i), "expected a number, found " + JsonKindName(v[i]));
    return Vector2{v[0].get<float>(), v[1].get<float>()};
  } else {
    static_assert(sizeof(F) == 0, "no design-time reader for this field type");
  }
}

// Reads one design-time value of type F; the setter stores it through `store`.
template <class F, class Store>
FieldSetter ReadField(const nlohmann::json& value, const FieldScope& scope, Store store) {
  if constexpr (IsOptional<F>::value) {
    // null leaves the value unset; anything else is read as the value itself.
    using V = typename IsOptional<F>::Value;
    if (value.is_null()) return [store](Component& c, const BuiltObjects&) { store(c, F()); };
    return ReadField<V>(value, scope, [store](Component& c, V v) { store(c, F(std::move(v))); });
  } else if constexpr (IsHandle<F>::value) {
    using Target = typename IsHandle<F>::Target;
    const int object = ResolveObject(value, scope);
    if constexpr (std::is_same_v<Target, GameObject>) {
      return [store, object](Component& c, const BuiltObjects& built) { store(c, F(built.ObjectAt(object))); };
    } else {
      const int component = scope.FindComponent(object, [](const ComponentType& t) { return t.Is<Target>(); });
      if (component < 0) throw FieldError("/ref", "the object at this path has no component of the field's type");
      return [store, object, component](Component& c, const BuiltObjects& built) {
        store(c, F(dynamic_cast<Target*>(built.ComponentAt(object, component))));
      };
    }
  } else if constexpr (std::is_same_v<F, SpritePtr>) {
    if (value.is_null()) return [store](Component& c, const BuiltObjects&) { store(c, SpritePtr()); };
    if (!value.is_string()) throw FieldError("", "expected a picture's content path, found " + JsonKindName(value));
    SpritePtr sprite = scope.FindSprite(value.get<std::string>());
    if (!sprite) throw FieldError("", "no picture at the content path " + value.get<std::string>());
    return [store, sprite](Component& c, const BuiltObjects&) { store(c, sprite); };
  } else if constexpr (IsItemList<F>::value) {
    using Item = typename F::value_type;
    if (!value.is_array()) throw FieldError("", "expected a list, found " + JsonKindName(value));
    std::vector<std::function<Item(Component&, const BuiltObjects&)>> items;
    for (size_t i = 0; i < value.size(); ++i) {
      auto slot = std::make_shared<Item>();
      FieldSetter set;
      try {
        set = ReadField<Item>(value[i], scope, [slot](Component&, Item item) { *slot = std::move(item); });
      } catch (FieldError& e) {
        e.pointer = "/" + std::to_string(i) + e.pointer;
        throw;
      }
      items.push_back([set, slot](Component& c, const BuiltObjects& built) {
        set(c, built);
        return *slot;
      });
    }
    return [store, items](Component& c, const BuiltObjects& built) {
      F list;
      for (auto& item : items) list.push_back(item(c, built));
      store(c, std::move(list));
    };
  } else if constexpr (json::IsRecord<F> || IsRecordList<F>::value) {
    // Plain records (a listener's settings, a list of them) are read by the JSON records layer.
    json::Result<F> read = json::FromValue<F>(value);
    if (!read) throw FieldError("", read.Error());
    return [store, record = std::move(read.Value())](Component& c, const BuiltObjects&) { store(c, record); };
  } else {
    F read = ReadScalar<F>(value);
    return [store, read](Component& c, const BuiltObjects&) { store(c, read); };
  }
}

template <class... A>
FieldSetter ReadEvent(const nlohmann::json& value, const FieldScope& scope,
                      std::function<UnityEvent<A...>&(Component&)> access) {
  if (!value.is_array()) throw FieldError("", "expected a list of listeners, found " + JsonKindName(value));
  using Value = std::decay_t<typename FirstOf<A...>::type>;
  constexpr ArgumentKind eventValue = sizeof...(A) == 1 ? KindOf<Value>() : ArgumentKind::None;
  std::vector<CheckedListener> listeners;
  for (size_t i = 0; i < value.size(); ++i) {
    try {
      listeners.push_back(CheckListener(value[i], scope, eventValue, typeid(std::tuple<std::decay_t<A>...>)));
    } catch (FieldError& e) {
      e.pointer = "/" + std::to_string(i) + e.pointer;
      throw;
    }
  }
  return [listeners, access](Component& c, const BuiltObjects& built) {
    for (const CheckedListener& l : listeners) {
      Handle<Component> target(built.ComponentAt(l.object, l.component));
      const OperationInfo* op = l.operation;
      OperationArgument fixed = l.argument;
      const bool pass = l.passEventValue;
      access(c).AddListener([target, op, fixed, pass](A... args) {
        Component* t = target.Get();
        if (!t) return;
        if (op->receive) {
          const std::tuple<std::decay_t<A>...> values(args...);
          op->receive(*t, &values);
          return;
        }
        if constexpr (sizeof...(A) == 1 && KindOf<Value>() != ArgumentKind::None) {
          if (pass) {
            op->call(*t, OperationArgument(Value(args...)));
            return;
          }
        }
        ((void)args, ...);
        op->call(*t, fixed);
      });
    }
  };
}

template <class A>
decltype(auto) ArgumentAs(const OperationArgument& argument) {
  using D = std::decay_t<A>;
  return std::get<D>(argument);
}

}  // namespace detail

// Enumeration values by their design-time names.
template <class E>
using EnumNames = std::initializer_list<std::pair<const char*, E>>;

template <class T>
class RegisterComponent {
  static_assert(std::is_base_of_v<Component, T>);

 public:
  explicit RegisterComponent(std::string name) : _type(ComponentTypes::Add(std::move(name))) {
    if constexpr (!std::is_abstract_v<T>) _type.add = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
    _type.throwPointer = [] { throw static_cast<T*>(nullptr); };
  }

  // A member read from the file: plain values, Handle<...> references, sprites, design-time events.
  template <class B, class F>
  requires std::is_base_of_v<B, T> RegisterComponent& Field(std::string name, F B::*member) {
    if constexpr (detail::IsUnityEvent<F>::value) {
      _type.fields.push_back({std::move(name), MakeEventReader(member)});
    } else {
      _type.fields.push_back({std::move(name), [member](const nlohmann::json& v, const FieldScope& scope) {
                                return detail::ReadField<F>(v, scope, [member](Component& c, F value) {
                                  static_cast<T&>(c).*member = std::move(value);
                                });
                              }});
    }
    return *this;
  }

  // An enumeration member, by value names.
  template <class B, class E>
  requires(std::is_base_of_v<B, T>&& std::is_enum_v<E>) RegisterComponent& Field(std::string name, E B::*member,
                                                                                 EnumNames<E> names) {
    std::vector<std::pair<std::string, E>> table;
    for (auto& [n, e] : names) table.emplace_back(n, e);
    _type.fields.push_back(
        {std::move(name), [member, table](const nlohmann::json& v, const FieldScope&) -> FieldSetter {
           if (!v.is_string()) throw FieldError("", "expected a value name, found " + detail::JsonKindName(v));
           for (auto& [n, e] : table)
             if (n == v.get<std::string>())
               return [member, e = e](Component& c, const BuiltObjects&) { static_cast<T&>(c).*member = e; };
           throw FieldError("", "unknown value " + v.get<std::string>());
         }});
    return *this;
  }

  // A value applied through a setter, for state kept private (an input field's text).
  template <class B, class A>
  requires std::is_base_of_v<B, T> RegisterComponent& Property(std::string name, void (B::*setter)(A)) {
    using F = std::decay_t<A>;
    _type.fields.push_back({std::move(name), [setter](const nlohmann::json& v, const FieldScope& scope) {
                              return detail::ReadField<F>(v, scope, [setter](Component& c, F value) {
                                (static_cast<T&>(c).*setter)(std::move(value));
                              });
                            }});
    return *this;
  }

  // An operation that design-time events may call: no argument, or one text, int, float or bool.
  template <class B, class... A>
  requires(std::is_base_of_v<B, T> && sizeof...(A) <= 1) RegisterComponent& Operation(std::string name,
                                                                                      void (B::*fn)(A...)) {
    OperationInfo op;
    op.name = std::move(name);
    if constexpr (sizeof...(A) == 1) {
      static_assert(detail::KindOf<A...>() != ArgumentKind::None, "operations take a text, int, float or bool");
      op.parameter = detail::KindOf<A...>();
      op.call = [fn](Component& c, const OperationArgument& a) {
        (static_cast<T&>(c).*fn)(detail::ArgumentAs<A...>(a));
      };
    } else {
      op.call = [fn](Component& c, const OperationArgument&) { (static_cast<T&>(c).*fn)(); };
    }
    _type.operations.push_back(std::move(op));
    return *this;
  }

  // An operation that takes an event's values as they are, of any types (a swipe's offset, a
  // booster's multiplier and duration): a listener names it without an argument on an event
  // whose values have exactly these types.
  template <class B, class... A>
  requires std::is_base_of_v<B, T> RegisterComponent& Receiver(std::string name, void (B::*fn)(A...)) {
    OperationInfo op;
    op.name = std::move(name);
    using Values = std::tuple<std::decay_t<A>...>;
    op.receives = &typeid(Values);
    op.receive = [fn](Component& c, const void* values) {
      std::apply([&](const auto&... v) { (static_cast<T&>(c).*fn)(v...); }, *static_cast<const Values*>(values));
    };
    op.call = [](Component&, const OperationArgument&) {};
    _type.operations.push_back(std::move(op));
    return *this;
  }

  operator const ComponentType&() const { return _type; }

 private:
  template <class B, class... A>
  static FieldReader MakeEventReader(UnityEvent<A...> B::*member) {
    return [member](const nlohmann::json& v, const FieldScope& scope) {
      std::function<UnityEvent<A...>&(Component&)> access = [member](Component& c) -> UnityEvent<A...>& {
        return static_cast<T&>(c).*member;
      };
      return detail::ReadEvent<A...>(v, scope, std::move(access));
    };
  }

  ComponentType& _type;
};

}  // namespace engine
