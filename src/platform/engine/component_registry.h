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
// content path) and keeps it checked; the field's applier sets it once the file's objects exist,
// so that a file is refused as a whole before anything is built.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <span>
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
#include "platform/json/element.h"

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
  // The first component of the object of exactly `type`, or -1: what every listener asks.
  virtual int FindComponentOf(int object, const ComponentType& type) const {
    return FindComponent(object, [&type](const ComponentType& t) { return &t == &type; });
  }
  virtual SpritePtr FindSprite(std::string_view contentPath) const = 0;  // null when absent
  // A copy of `text` that lasts as long as the values read through this scope.
  virtual std::string_view Keep(std::string_view text) const = 0;
};

// The objects built from a checked file, by the scope's indices.
class BuiltObjects {
 public:
  virtual ~BuiltObjects() = default;
  virtual GameObject* ObjectAt(int object) const = 0;
  virtual Component* ComponentAt(int object, int component) const = 0;
};

enum class ArgumentKind { None, Text, Int, Float, Bool };

// A checked text, kept by the scope that read it until it is applied.
struct KeptText {
  std::string_view text;
};

namespace detail {
// A listener's fixed argument as checked: a text stays kept by the scope, so that a checked
// listener copies as plain bytes.
using CheckedArgument = std::variant<std::monostate, KeptText, int, float, bool>;
// The argument a listener's calls pass.
OperationArgument AppliedArgument(const CheckedArgument& argument);

// A listener's target and operation, checked: {"target", "component", "operation", "argument"?}.
struct CheckedListener {
  int object = -1;
  int component = -1;
  const OperationInfo* operation = nullptr;
  CheckedArgument argument;
  bool passEventValue = false;  // the operation takes the event's own value
};
}  // namespace detail

// An object a checked value refers to, by the scope's indices; `component` is -1 for the object
// itself.
struct ObjectRef {
  int object = -1;
  int component = -1;
};

// A design-time value checked against its file, kept until the file's objects exist. Small
// values and a lone listener are held in place; lists, curves and records in one shared,
// unchanging box.
class FieldValue {
 public:
  using Boxed = std::shared_ptr<const void>;
  using Held = std::variant<std::monostate, bool, std::int64_t, float, double, KeptText, Vector2, Vector3, Color,
                            ObjectRef, SpritePtr, detail::CheckedListener, std::vector<detail::CheckedListener>, Boxed>;

  FieldValue() = default;
  template <class R>
  static FieldValue Of(R value) {
    FieldValue out;
    if constexpr (IsHeldInPlace<R>())
      out._held.template emplace<R>(std::move(value));
    else if constexpr (std::is_integral_v<R> || std::is_enum_v<R>)
      out._held.template emplace<std::int64_t>(static_cast<std::int64_t>(value));
    else
      out._held.template emplace<Boxed>(std::make_shared<const R>(std::move(value)));
    return out;
  }
  // Whether it holds an R kept in place.
  template <class R>
  bool Holds() const {
    return std::holds_alternative<R>(_held);
  }
  // The value as it was kept by Of<R>.
  template <class R>
  decltype(auto) Get() const {
    if constexpr (IsHeldInPlace<R>())
      return static_cast<const R&>(std::get<R>(_held));
    else if constexpr (std::is_integral_v<R> || std::is_enum_v<R>)
      return static_cast<R>(std::get<std::int64_t>(_held));
    else
      return static_cast<const R&>(*static_cast<const R*>(std::get<Boxed>(_held).get()));
  }

 private:
  template <class R, std::size_t I = 0>
  static constexpr bool IsHeldInPlace() {
    if constexpr (I == std::variant_size_v<Held>)
      return false;
    else if constexpr (std::is_same_v<R, std::variant_alternative_t<I, Held>>)
      return !std::is_same_v<R, std::monostate> && !std::is_same_v<R, Boxed>;
    else
      return IsHeldInPlace<R, I + 1>();
  }
  Held _held;
};

struct FieldInfo;

// A checked value and the field it goes to: applied to a component once the file's objects exist.
class FieldSetter {
 public:
  FieldSetter(const FieldInfo& field, FieldValue&& value) : _field(&field), _value(std::move(value)) {}
  // Reads `value` for `field` into the setter itself; throws FieldError when it does not fit.
  FieldSetter(const FieldInfo& field, const json::Element& value, const FieldScope& scope);
  void operator()(Component& component, const BuiltObjects& built) const;

 private:
  const FieldInfo* _field;  // type metadata, which outlives every file
  FieldValue _value;
};

// Throws FieldError when the value does not fit.
using FieldReader = std::function<FieldValue(const json::Element& value, const FieldScope& scope)>;
using FieldApply = std::function<void(Component&, const FieldValue&, const BuiltObjects&)>;

struct FieldInfo {
  std::string name;
  FieldReader read;
  FieldApply apply;

  // Throws FieldError when the value does not fit.
  FieldSetter Read(const json::Element& value, const FieldScope& scope) const {
    return FieldSetter(*this, value, scope);
  }
};

inline FieldSetter::FieldSetter(const FieldInfo& field, const json::Element& value, const FieldScope& scope)
    : _field(&field), _value(field.read(value, scope)) {}

inline void FieldSetter::operator()(Component& component, const BuiltObjects& built) const {
  _field->apply(component, _value, built);
}

struct OperationInfo {
  std::string name;
  ArgumentKind parameter = ArgumentKind::None;
  std::function<void(Component&, const OperationArgument&)> call;
  // A receiver takes an event's values as they are (an offset, two numbers): `receives` is the
  // std::tuple of its parameter types, and `receive` is called with a pointer to such a tuple.
  const std::type_info* receives = nullptr;
  std::function<void(Component&, const void* values)> receive;
};

namespace detail {
// Whether two names are the same, compared in place: names are short, and a call into the C
// library for each of a file's thousands of lookups costs more than the comparison itself.
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}
}  // namespace detail

struct ComponentType {
  std::string name;
  std::function<Component*(GameObject&)> add;
  void (*throwPointer)() = nullptr;  // throws a null pointer of the type: answers "is it a T?"
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  const FieldInfo* FindField(std::string_view field) const {
    for (auto& f : fields)
      if (detail::SameName(f.name, field)) return &f;
    return nullptr;
  }
  const OperationInfo* FindOperation(std::string_view operation) const {
    for (auto& o : operations)
      if (detail::SameName(o.name, operation)) return &o;
    return nullptr;
  }
  // Whether components of this type are a T (T itself or a public base of it).
  template <class T>
  bool Is() const {
    // A thrown pointer answers it, which is slow: once per pair of types on each thread.
    thread_local std::vector<std::pair<const ComponentType*, bool>> known;
    for (const auto& [type, is] : known)
      if (type == this) return is;
    bool is = false;
    try {
      throwPointer();
    } catch (T*) { is = true; } catch (...) {
    }
    known.emplace_back(this, is);
    return is;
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
std::string JsonKindName(const json::Element& value);
// The object's index, or FieldError at "/ref".
int ResolveObject(const json::Element& value, const FieldScope& scope);
// `eventValues`: the std::tuple of the event's value types, which a receiver must take.
CheckedListener CheckListener(const json::Element& value, const FieldScope& scope, ArgumentKind eventValue,
                              const std::type_info& eventValues);
// A curve: a number (that value at every time), a list of keys [{"time", "value", "inTangent",
// "outTangent"}] or one of {"constant": [t0, t1, v]}, {"linear": [t0, v0, t1, v1]},
// {"easeInOut": [t0, v0, t1, v1]}.
AnimationCurve ReadCurve(const json::Element& value);

// The numbers of a list of exactly `count` (`expected` names the list), into `out`.
void ReadFloats(const json::Element& v, std::size_t count, float* out, const char* expected);

template <class F>
F ReadScalar(const json::Element& v) {
  if constexpr (std::is_same_v<F, bool>) {
    if (!v.IsBool()) throw FieldError("", "expected a bool, found " + JsonKindName(v));
    return v.GetBool();
  } else if constexpr (std::is_integral_v<F>) {
    if (!v.IsInteger()) throw FieldError("", "expected an integer, found " + JsonKindName(v));
    if (v.IsUnsigned()) throw FieldError("", "the number is out of range");
    const std::int64_t n = v.GetInt64();
    if (n < static_cast<std::int64_t>(std::numeric_limits<F>::min()) ||
        (n > 0 && static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(std::numeric_limits<F>::max())))
      throw FieldError("", "the number is out of range");
    return static_cast<F>(n);
  } else if constexpr (std::is_floating_point_v<F>) {
    if (!v.IsNumber()) throw FieldError("", "expected a number, found " + JsonKindName(v));
    return static_cast<F>(v.GetDouble());
  } else if constexpr (std::is_same_v<F, std::vector<std::string>>) {
    if (!v.IsArray()) throw FieldError("", "expected a list of texts, found " + JsonKindName(v));
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const json::Element& item : v.items()) {
      if (!item.IsString())
        throw FieldError("/" + std::to_string(out.size()), "expected a text, found " + JsonKindName(item));
      out.emplace_back(item.GetString());
    }
    return out;
  } else if constexpr (std::is_same_v<F, Color>) {
    const std::size_t n = v.IsArray() ? v.size() : 0;
    if (n < 3 || n > 4) throw FieldError("", "expected a colour [r, g, b] or [r, g, b, a], found " + JsonKindName(v));
    float c[4] = {1, 1, 1, 1};
    ReadFloats(v, n, c, "");
    return Color{c[0], c[1], c[2], c[3]};
  } else if constexpr (std::is_same_v<F, Vector3>) {
    float c[3];
    ReadFloats(v, 3, c, "[x, y, z]");
    return Vector3{c[0], c[1], c[2]};
  } else if constexpr (std::is_same_v<F, AnimationCurve>) {
    return ReadCurve(v);
  } else if constexpr (std::is_same_v<F, Vector2>) {
    float c[2];
    ReadFloats(v, 2, c, "[x, y]");
    return Vector2{c[0], c[1]};
  } else {
    static_assert(sizeof(F) == 0, "no design-time reader for this field type");
  }
}

// How a field of type F is kept between checking and building: references as indices, resolved
// against the built objects.
template <class F>
struct Checked {
  using type = F;
  static const F& Resolve(const F& value, const BuiltObjects&) { return value; }
};
template <>
struct Checked<std::string> {
  using type = KeptText;
  static std::string Resolve(const KeptText& kept, const BuiltObjects&) { return std::string(kept.text); }
};
template <class T>
struct Checked<Handle<T>> {
  using type = ObjectRef;
  static Handle<T> Resolve(const ObjectRef& ref, const BuiltObjects& built) {
    if constexpr (std::is_same_v<T, GameObject>)
      return Handle<T>(built.ObjectAt(ref.object));
    else
      return Handle<T>(dynamic_cast<T*>(built.ComponentAt(ref.object, ref.component)));
  }
};
template <class V>
struct Checked<std::optional<V>> {
  using type = std::optional<typename Checked<V>::type>;
  static std::optional<V> Resolve(const type& value, const BuiltObjects& built) {
    if (!value) return std::nullopt;
    return std::optional<V>(Checked<V>::Resolve(*value, built));
  }
};
template <class F>
requires IsItemList<F>::value struct Checked<F> {
  using Item = typename F::value_type;
  using type = std::vector<typename Checked<Item>::type>;
  static F Resolve(const type& items, const BuiltObjects& built) {
    F list;
    list.reserve(items.size());
    for (auto& item : items) list.push_back(Checked<Item>::Resolve(item, built));
    return list;
  }
};

// Checks one design-time value of type F.
template <class F>
typename Checked<F>::type ReadChecked(const json::Element& value, const FieldScope& scope) {
  if constexpr (IsOptional<F>::value) {
    // null leaves the value unset; anything else is read as the value itself.
    using V = typename IsOptional<F>::Value;
    if (value.IsNull()) return std::nullopt;
    return ReadChecked<V>(value, scope);
  } else if constexpr (IsHandle<F>::value) {
    using Target = typename IsHandle<F>::Target;
    const int object = ResolveObject(value, scope);
    if constexpr (std::is_same_v<Target, GameObject>) {
      return ObjectRef{object, -1};
    } else {
      const int component = scope.FindComponent(object, [](const ComponentType& t) { return t.Is<Target>(); });
      if (component < 0) throw FieldError("/ref", "the object at this path has no component of the field's type");
      return ObjectRef{object, component};
    }
  } else if constexpr (std::is_same_v<F, SpritePtr>) {
    if (value.IsNull()) return SpritePtr();
    if (!value.IsString()) throw FieldError("", "expected a picture's content path, found " + JsonKindName(value));
    SpritePtr sprite = scope.FindSprite(value.GetString());
    if (!sprite) throw FieldError("", "no picture at the content path " + std::string(value.GetString()));
    return sprite;
  } else if constexpr (IsItemList<F>::value) {
    using Item = typename F::value_type;
    if (!value.IsArray()) throw FieldError("", "expected a list, found " + JsonKindName(value));
    typename Checked<F>::type items;
    items.reserve(value.size());
    for (const json::Element& item : value.items()) {
      try {
        items.push_back(ReadChecked<Item>(item, scope));
      } catch (FieldError& e) {
        e.pointer = "/" + std::to_string(items.size()) + e.pointer;
        throw;
      }
    }
    return items;
  } else if constexpr (std::is_same_v<F, std::string>) {
    if (!value.IsString()) throw FieldError("", "expected a text, found " + JsonKindName(value));
    return KeptText{scope.Keep(value.GetString())};
  } else if constexpr (json::IsRecord<F> || IsRecordList<F>::value) {
    // Plain records (a listener's settings, a list of them) are read by the JSON records layer.
    json::Result<F> read = json::FromElement<F>(value);
    if (!read) throw FieldError("", read.Error());
    return std::move(read.Value());
  } else {
    return ReadScalar<F>(value);
  }
}

// A field of type F: checked into a FieldValue, applied through `store(component, F)`.
template <class F, class Store>
FieldInfo MakeField(std::string name, Store store) {
  using R = typename Checked<F>::type;
  return FieldInfo{std::move(name),
                   [](const json::Element& value, const FieldScope& scope) {
                     return FieldValue::Of<R>(ReadChecked<F>(value, scope));
                   },
                   [store](Component& c, const FieldValue& value, const BuiltObjects& built) {
                     store(c, F(Checked<F>::Resolve(value.Get<R>(), built)));
                   }};
}

// An event's listeners, checked: one, the common case, is kept in place. `eventValue` and
// `eventValues` as for CheckListener.
FieldValue CheckListeners(const json::Element& value, const FieldScope& scope, ArgumentKind eventValue,
                          const std::type_info& eventValues);

template <class... A>
FieldValue CheckEvent(const json::Element& value, const FieldScope& scope) {
  using Value = std::decay_t<typename FirstOf<A...>::type>;
  constexpr ArgumentKind eventValue = sizeof...(A) == 1 ? KindOf<Value>() : ArgumentKind::None;
  return CheckListeners(value, scope, eventValue, typeid(std::tuple<std::decay_t<A>...>));
}

// A content listener's call: the operation of its target, while the target lives.
template <class... A>
void CallOperation(const ContentListener<A...>& l, A... args) {
  using Value = std::decay_t<typename FirstOf<A...>::type>;
  Component* t = l.target.Get();
  if (!t) return;
  const OperationInfo* op = l.operation;
  if (op->receive) {
    const std::tuple<std::decay_t<A>...> values(args...);
    op->receive(*t, &values);
    return;
  }
  if constexpr (sizeof...(A) == 1 && KindOf<Value>() != ArgumentKind::None) {
    if (l.passEventValue) {
      op->call(*t, OperationArgument(Value(args...)));
      return;
    }
  }
  ((void)args, ...);
  op->call(*t, l.fixed);
}

template <class... A>
void AddListeners(UnityEvent<A...>& event, const FieldValue& checked, const BuiltObjects& built) {
  const bool one = checked.Holds<CheckedListener>();
  const CheckedListener* listeners =
      one ? &checked.Get<CheckedListener>() : checked.Get<std::vector<CheckedListener>>().data();
  const std::size_t count = one ? 1 : checked.Get<std::vector<CheckedListener>>().size();
  for (const CheckedListener& l : std::span(listeners, count))
    event.AddContentListener({&CallOperation<A...>, Handle<Component>(built.ComponentAt(l.object, l.component)),
                              l.operation, AppliedArgument(l.argument), l.passEventValue});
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
      _type.fields.push_back(MakeEventField(std::move(name), member));
    } else {
      _type.fields.push_back(detail::MakeField<F>(
          std::move(name), [member](Component& c, F value) { static_cast<T&>(c).*member = std::move(value); }));
    }
    return *this;
  }

  // An enumeration member, by value names.
  template <class B, class E>
  requires(std::is_base_of_v<B, T>&& std::is_enum_v<E>) RegisterComponent& Field(std::string name, E B::*member,
                                                                                 EnumNames<E> names) {
    std::vector<std::pair<std::string, E>> table;
    for (auto& [n, e] : names) table.emplace_back(n, e);
    _type.fields.push_back(FieldInfo{std::move(name),
                                     [table](const json::Element& v, const FieldScope&) {
                                       if (!v.IsString())
                                         throw FieldError("",
                                                          "expected a value name, found " + detail::JsonKindName(v));
                                       for (auto& [n, e] : table)
                                         if (n == v.GetString()) return FieldValue::Of<E>(e);
                                       throw FieldError("", "unknown value " + std::string(v.GetString()));
                                     },
                                     [member](Component& c, const FieldValue& value, const BuiltObjects&) {
                                       static_cast<T&>(c).*member = value.Get<E>();
                                     }});
    return *this;
  }

  // A value applied through a setter, for state kept private (an input field's text).
  template <class B, class A>
  requires std::is_base_of_v<B, T> RegisterComponent& Property(std::string name, void (B::*setter)(A)) {
    using F = std::decay_t<A>;
    _type.fields.push_back(detail::MakeField<F>(
        std::move(name), [setter](Component& c, F value) { (static_cast<T&>(c).*setter)(std::move(value)); }));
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
  static FieldInfo MakeEventField(std::string name, UnityEvent<A...> B::*member) {
    return FieldInfo{std::move(name),
                     [](const json::Element& v, const FieldScope& scope) { return detail::CheckEvent<A...>(v, scope); },
                     [member](Component& c, const FieldValue& value, const BuiltObjects& built) {
                       detail::AddListeners(static_cast<T&>(c).*member, value, built);
                     }};
  }

  ComponentType& _type;
};

}  // namespace engine
