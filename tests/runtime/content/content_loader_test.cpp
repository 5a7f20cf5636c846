// Scene and template files: what the loader builds, and the faults it refuses before building
// anything, each named by file and JSON pointer.
#include "runtime/content/content_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "platform/engine.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/ui_controls.h"
#include "platform/ui_views.h"
#include "tests/support/world/test_world.h"

// A plain record, read through the JSON records layer when a field holds it.
struct ProbeEntry {
  std::string name;
  int count = 0;
};
// Only "name" is required. {"name": "b"} is accepted and leaves count at 0, while {"count": 1}
// makes the whole field that holds the record fail; both cases are used below.
constexpr auto JsonMembers(json::For<ProbeEntry>) {
  return std::tuple{json::Member("name", &ProbeEntry::name, json::Required), json::Member("count", &ProbeEntry::count)};
}

namespace {

// A component with one field of every kind the registry reads.
class Probe : public engine::Component {
 public:
  // Read through JsonMembers above rather than by the registry's own element readers. A fault
  // inside one record is therefore reported at the field, .../entries, and not at .../entries/0 as
  // it would be for a list of keys or references.
  std::vector<ProbeEntry> entries;
  enum class Mood { Calm, Busy };
  int count = 0;
  float speed = 0;
  std::string title;
  std::vector<std::string> keys;
  Mood mood = Mood::Calm;
  engine::Handle<engine::Text> label;
  engine::Handle<engine::GameObject> target;
  engine::SpritePtr picture;
  std::vector<engine::Handle<engine::Text>> labels;
  std::vector<engine::Handle<engine::GameObject>> targets;
  std::vector<engine::SpritePtr> pictures;
  // Starts engaged with an empty list, not unset. Otherwise a null in the file would leave the
  // same state as a field that was never read, and OptionalFieldsAreUnsetByNull could not tell the
  // two apart.
  std::optional<std::vector<engine::Handle<engine::Text>>> maybeLabels = std::vector<engine::Handle<engine::Text>>{};
  // The two events differ in what they hand to a listener: done gives nothing, so an operation
  // with a parameter needs an "argument" in the file, while flipped gives a bool that an operation
  // such as Flag can take directly.
  engine::UnityEvent<> done;
  engine::UnityEvent<bool> flipped;

  // A log written by the operations below and read by the tests to check which calls were made,
  // with what value and in what order. It is not registered as a field, so content files cannot
  // fill it.
  std::vector<std::string> calls;
  // Counts Awake calls, which lets the template test tell an object that was merely built (0) from
  // one that has been activated (1).
  int awakes = 0;
  void Awake() override { ++awakes; }
  void Hit() { calls.push_back("Hit"); }
  void Take(int n) { calls.push_back("Take " + std::to_string(n)); }
  void Say(const std::string& text) { calls.push_back("Say " + text); }
  void Flag(bool on) { calls.push_back(on ? "Flag on" : "Flag off"); }
  // std::to_string prints a float with six decimals, so an argument of 2.5 is logged as "Scale
  // 2.500000" and an integer 2 as "Scale 2.000000". The expected strings below depend on that
  // form.
  void Scale(float by) { calls.push_back("Scale " + std::to_string(by)); }
};

// Adds nothing of its own; it exists so that the registry test has a registered type whose base is
// another registered component.
class ProbeChild : public Probe {};

// Runs during static initialisation, so the type is known before any test starts. The strings are
// the names content files use, and a field or operation left out of this chain cannot be reached
// from JSON. The kind of argument an operation accepts follows from the member function's
// signature: Take(int) is recorded as ArgumentKind::Int. The name "Probe" may be registered once
// only; a second attempt throws std::logic_error.
const engine::ComponentType& kProbe =
    engine::RegisterComponent<Probe>("Probe")
        .Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("title", &Probe::title)
        .Field("keys", &Probe::keys)
        .Field("mood", &Probe::mood, {{"Calm", Probe::Mood::Calm}, {"Busy", Probe::Mood::Busy}})
        .Field("label", &Probe::label)
        .Field("target", &Probe::target)
        .Field("picture", &Probe::picture)
        .Field("labels", &Probe::labels)
        .Field("targets", &Probe::targets)
        .Field("pictures", &Probe::pictures)
        .Field("maybeLabels", &Probe::maybeLabels)
        .Field("done", &Probe::done)
        .Field("flipped", &Probe::flipped)
        .Field("entries", &Probe::entries)
        .Operation("Hit", &Probe::Hit)
        .Operation("Take", &Probe::Take)
        .Operation("Say", &Probe::Say)
        .Operation("Flag", &Probe::Flag)
        .Operation("Scale", &Probe::Scale);
const engine::ComponentType& kProbeChild = engine::RegisterComponent<ProbeChild>("ProbeChild");

// Pictures in memory: one PNG header of 24 x 16 pixels.
class MemoryAssets : public runtime::AssetSource {
 public:
  // Knows a single path and answers nullopt for every other, which is how the tests get a picture
  // that cannot be found, such as sprites/none.png.
  std::optional<std::string> Read(std::string_view path) const override {
    if (path != "sprites/eye.png") return std::nullopt;
    // The length 24 must be given, since the literal contains zero bytes and would otherwise be
    // cut at the first one. It adds up as 8 signature bytes, 4 of chunk length, 4 of "IHDR", 4 of
    // width (0x18 = 24) and 4 of height (0x10 = 16). No pixel data follows, so the tests can check
    // a picture's size but not its contents.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x18\0\0\0\x10", 24);
    return png;
  }
};

// A scene whose one Probe has `fields` (a JSON object's members without braces).
std::string SceneWithProbe(const std::string& fields) {
  // The positions are fixed and many tests rely on them: the Probe is always at
  // /objects/0/children/0/components/0 and its object at the path Canvas/Panel. Canvas/Label is
  // inactive and has a Text but no Probe, and Canvas/Go has a Button but no Text, so they serve
  // both as valid targets and as targets of the wrong type. The comma is added only when there are
  // fields, because a trailing comma would not be valid JSON.
  return R"({"scene": "S", "objects": [
    {"name": "Canvas", "children": [
      {"name": "Panel", "components": [{"type": "Probe")" +
         (fields.empty() ? "" : ", " + fields) + R"(}]},
      {"name": "Label", "active": false, "components": [{"type": "Text", "text": "hello"}]},
      {"name": "Go", "components": [{"type": "Button", "onClick": [
        {"target": "Canvas/Panel", "component": "Probe", "operation": "Take", "argument": 7}]}]}
    ]}]})";
}

class ContentLoader : public ::testing::Test {
 protected:
  testkit::TestWorld _world;
  MemoryAssets _assets;

  // Takes a file all the way to a running scene: register it, request it by the name the file
  // declares, step the world once, then look it up. A refused file records a test failure and
  // returns null, so callers must assert on the result before using it. It may be called
  // repeatedly with the same scene name; the table tests do so with "S", and each time expect the
  // content just given.
  engine::Scene* Load(const std::string& text) {
    auto name = runtime::LoadSceneFile("test.scene.json", text, &_assets);
    EXPECT_TRUE(name) << name.Error();
    if (!name) return nullptr;
    engine::SceneManager::LoadScene(*name);
    _world.Step();
    return engine::SceneManager::GetSceneByName(*name);
  }
};

TEST_F(ContentLoader, BuildsObjectsFieldsReferencesAndEvents) {
  // Sets every registered field but maybeLabels. Some values are chosen for an edge: the second
  // entry spells its key "NAME" and omits count, pictures holds a null, and both text values are
  // outside ASCII.
  engine::Scene* scene = Load(SceneWithProbe(
      R"("count": 3, "speed": 1.5, "title": "Т", "keys": ["AR", "Main"], "mood": "Busy",
         "label": {"ref": "Canvas/Label"}, "target": {"ref": "Canvas/Go"}, "picture": "sprites/eye.png",
         "done": [{"target": "Canvas/Panel", "component": "Probe", "operation": "Say", "argument": "да"}],
         "flipped": [{"target": "Canvas/Panel", "component": "Probe", "operation": "Flag"},
                     {"target": "Canvas/Panel", "component": "Probe", "operation": "Hit"}],
         "entries": [{"name": "a", "count": 2}, {"NAME": "b"}],
         "labels": [{"ref": "Canvas/Label"}, {"ref": "Canvas/Label"}], "targets": [{"ref": "Canvas/Go"}, {"ref": "Canvas"}],
         "pictures": ["sprites/eye.png", null])"));
  ASSERT_NE(scene, nullptr);
  auto* probe = scene->Find("Canvas/Panel")->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->count, 3);
  EXPECT_FLOAT_EQ(probe->speed, 1.5f);
  EXPECT_EQ(probe->title, "Т");
  EXPECT_EQ(probe->keys, (std::vector<std::string>{"AR", "Main"}));
  EXPECT_EQ(probe->mood, Probe::Mood::Busy);
  ASSERT_TRUE(probe->label);
  EXPECT_EQ(probe->label->text, "hello");
  // Being inactive does not hide an object from references: the label was resolved even though its
  // object starts switched off.
  EXPECT_FALSE(probe->label->gameObject()->activeSelf());
  EXPECT_EQ(probe->target.Get(), scene->Find("Canvas/Go"));
  ASSERT_TRUE(probe->picture);
  EXPECT_EQ(probe->picture->name, "sprites/eye.png");
  EXPECT_EQ(probe->picture->rect.width, 24);
  EXPECT_EQ(probe->picture->rect.height, 16);
  ASSERT_EQ(probe->entries.size(), 2u);
  EXPECT_EQ(probe->entries[0].count, 2);
  EXPECT_EQ(probe->entries[1].name, "b") << "records match keys without regard to case";
  ASSERT_EQ(probe->labels.size(), 2u);
  EXPECT_EQ(probe->labels[1].Get(), probe->label.Get());
  ASSERT_EQ(probe->targets.size(), 2u);
  EXPECT_EQ(probe->targets[0].Get(), scene->Find("Canvas/Go"));
  EXPECT_EQ(probe->targets[1].Get(), scene->Find("Canvas"));
  ASSERT_EQ(probe->pictures.size(), 2u);
  // The same path in two fields gives the same sprite pointer, not two equal sprites.
  EXPECT_EQ(probe->pictures[0], probe->picture);
  // A null in a list keeps its place as an empty entry, so the size stays 2 and later indices do
  // not shift.
  EXPECT_FALSE(probe->pictures[1]);

  // A fixed argument, the event's own value, and a call that takes none.
  scene->Find("Canvas/Go")->GetComponent<engine::Button>()->Click();
  probe->done.Invoke();
  probe->flipped.Invoke(true);
  // The entries follow the order of raising: the click gives "Take 7" from the Button in the
  // scene, done gives "Say да", and flipped gives two calls. Flag takes the event's true, while
  // Hit has no parameter and the value is dropped.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Take 7", "Say да", "Flag on", "Hit"}));
}

TEST_F(ContentLoader, RectValuesBecomeTheObjectsRectTransform) {
  // The target also shows that a top-level object is addressed by its own name, and that a
  // component may refer to the object it sits on.
  engine::Scene* scene = Load(R"({"scene": "Rects", "objects": [{"name": "Panel",
      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, 40]},
      "components": [{"type": "Probe", "target": {"ref": "Panel"}}]}]})");
  ASSERT_NE(scene, nullptr);
  auto* rect = scene->Find("Panel")->GetComponent<engine::RectTransform>();
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->anchorMax, (engine::Vector2{1, 1}));
  EXPECT_EQ(rect->sizeDelta, (engine::Vector2{-20, 40}));
  // The file does not mention pivot, so it keeps the default centre value.
  EXPECT_EQ(rect->pivot, (engine::Vector2{0.5f, 0.5f}));
  auto refused = runtime::ReadContentFile("r.json", R"({"scene": "R", "objects": [{"name": "P",
      "components": [], "rect": {"width": 3}}]})",
                                          nullptr);
  ASSERT_FALSE(refused);
  // rfind with start position 0 can match only at the very beginning, so this checks that the
  // error starts with the file name and pointer while leaving the wording of the message open. The
  // same idiom is used throughout the file.
  EXPECT_EQ(refused.Error().rfind("r.json: /objects/0/rect/width: ", 0), 0u) << refused.Error();
}

TEST_F(ContentLoader, EachSceneLoadBuildsAFreshCopy) {
  engine::Scene* first = Load(SceneWithProbe(R"("count": 1)"));
  ASSERT_NE(first, nullptr);
  // Changes the live object only. If the registered scene shared state with what it builds, the 99
  // would show up in the next load.
  first->Find("Canvas/Panel")->GetComponent<Probe>()->count = 99;
  // Requests the scene by name without giving the text again, so the second copy comes from what
  // the first load registered. Calling Load here would register the file anew and prove nothing
  // about rebuilding.
  engine::SceneManager::LoadScene("S");
  _world.Step();
  engine::Scene* again = engine::SceneManager::GetSceneByName("S");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Find("Canvas/Panel")->GetComponent<Probe>()->count, 1);
}

TEST_F(ContentLoader, RefusesTheWholeFileWithOneErrorAtItsPointer) {
  // Ends just after the "operation" key, so each case below supplies the value and, where needed,
  // an argument and the closing brackets.
  const std::string listener = R"({"target": "Canvas/Panel", "component": "Probe", "operation": )";
  // The pointer goes as deep as the fault allows. A value of the wrong type is named at the field
  // or list element, as in keys/1. A reference that has the right shape but resolves badly is
  // named at its "ref" member. Something absent has no place of its own and is named at what
  // should contain it: Take without an argument gives .../done/0.
  struct Case {
    std::string fields;
    std::string pointer;
  } cases[] = {
      {R"("colour": 1)", "/objects/0/children/0/components/0/colour"},
      {R"("count": "three")", "/objects/0/children/0/components/0/count"},
      {R"("count": 1.5)", "/objects/0/children/0/components/0/count"},
      {R"("keys": ["a", 2])", "/objects/0/children/0/components/0/keys/1"},
      {R"("mood": "Angry")", "/objects/0/children/0/components/0/mood"},
      {R"("entries": [{"count": 1}])", "/objects/0/children/0/components/0/entries"},
      {R"("label": {"ref": "Canvas/Nothing"})", "/objects/0/children/0/components/0/label/ref"},
      {R"("label": {"ref": "Canvas/Go"})", "/objects/0/children/0/components/0/label/ref"},
      {R"("label": "Canvas/Label")", "/objects/0/children/0/components/0/label"},
      {R"("picture": "sprites/none.png")", "/objects/0/children/0/components/0/picture"},
      {R"("picture": "../sprites/eye.png")", "/objects/0/children/0/components/0/picture"},
      {R"("labels": {"ref": "Canvas/Label"})", "/objects/0/children/0/components/0/labels"},
      {R"("labels": [{"ref": "Canvas/Label"}, {"ref": "Canvas/Go"}])",
       "/objects/0/children/0/components/0/labels/1/ref"},
      {R"("pictures": ["sprites/eye.png", "sprites/none.png"])", "/objects/0/children/0/components/0/pictures/1"},
      {R"("done": [)" + listener + R"("Vanish"}])", "/objects/0/children/0/components/0/done/0/operation"},
      {R"("done": [)" + listener + R"("Take", "argument": "seven"}])",
       "/objects/0/children/0/components/0/done/0/argument"},
      {R"("done": [)" + listener + R"("Hit", "argument": 1}])", "/objects/0/children/0/components/0/done/0/argument"},
      {R"("done": [)" + listener + R"("Take"}])", "/objects/0/children/0/components/0/done/0"},
      {R"("done": [{"target": "Canvas/Label", "component": "Probe", "operation": "Hit"}])",
       "/objects/0/children/0/components/0/done/0/component"},
      {R"("done": [{"target": "Canvas/Panel", "component": "Ghost", "operation": "Hit"}])",
       "/objects/0/children/0/components/0/done/0/component"},
      {R"("done": [{"target": "Nowhere", "component": "Probe", "operation": "Hit"}])",
       "/objects/0/children/0/components/0/done/0/target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    auto result = runtime::ReadContentFile("views/test.scene.json", SceneWithProbe(c.fields), &_assets);
    ASSERT_FALSE(result);
    // The ": " after the pointer matters. Without it, an expected .../labels would also accept an
    // error at .../labels/1/ref, since one is a prefix of the other.
    EXPECT_EQ(result.Error().rfind("views/test.scene.json: " + c.pointer + ": ", 0), 0u) << result.Error();
  }
}

// Every shape a listener may take calls what it names, in list order and before listeners that
// code adds later; the event's own value goes to an operation that takes it.
TEST_F(ContentLoader, ListenersCallTheirOperationWithTheirArgumentOrTheEventsValue) {
  // Supplies target and component for most cases. In the case that begins with "target": "Nowhere"
  // these members come second and so replace it, just as the later "Hit" replaces "Vanish";
  // neither of the overridden values is reported as a fault.
  const std::string panel = R"("target": "Canvas/Panel", "component": "Probe", )";
  struct Case {
    std::string listeners;  // of "done" and "flipped", raised with false
    // The calls made by the file's own listeners. The entry "code", from the listener the test
    // adds itself, is left out here and inserted in the loop.
    std::vector<std::string> calls;
  } cases[] = {
      {R"("done": [{)" + panel + R"("operation": "Hit"}])", {"Hit"}},
      {R"("done": [{)" + panel + R"("operation": "Take", "argument": -2}])", {"Take -2"}},
      {R"("done": [{)" + panel + R"("operation": "Say", "argument": "нажато"}])", {"Say нажато"}},
      {R"("done": [{)" + panel + R"("operation": "Flag", "argument": true}])", {"Flag on"}},
      {R"("done": [{)" + panel + R"("operation": "Scale", "argument": 2.5}])", {"Scale 2.500000"}},
      {R"("done": [{)" + panel + R"("operation": "Scale", "argument": 2}])", {"Scale 2.000000"}},
      {R"("flipped": [{)" + panel + R"("operation": "Flag"}])", {"Flag off"}},
      {R"("flipped": [{)" + panel + R"("operation": "Flag", "argument": true}])", {"Flag on"}},
      // Members in any order; of a repeated one the last counts.
      {R"("done": [{"argument": 3, "operation": "Take", "component": "Probe", "target": "Canvas/Panel"}])", {"Take 3"}},
      {R"("done": [{"target": "Nowhere", )" + panel + R"("operation": "Vanish", "operation": "Hit"}])", {"Hit"}},
      {R"("done": [{)" + panel + R"("operation": "Hit"}, {)" + panel + R"("operation": "Say", "argument": ""}, {)" +
           panel + R"("operation": "Take", "argument": 1}])",
       {"Hit", "Say ", "Take 1"}},
      {R"("done": [])", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listeners);
    engine::Scene* scene = Load(SceneWithProbe(c.listeners));
    ASSERT_NE(scene, nullptr);
    auto* probe = scene->Find("Canvas/Panel")->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    // Added after the scene is built, so it must run behind every listener of done that came from
    // the file.
    probe->done.AddListener([probe] { probe->calls.push_back("code"); });
    probe->done.Invoke();
    // Both events are raised in each case; one without file listeners adds no calls of its own.
    // The value false is what separates the two flipped cases: Flag with no argument logs "Flag
    // off", while a fixed argument of true logs "Flag on" in spite of the event.
    probe->flipped.Invoke(false);
    std::vector<std::string> expected = c.calls;
    // Works out where "code" belongs. The count includes the listener just added, so count - 1 is
    // the number that came from the file, and each of those logs one call. With three file
    // listeners the count is 4 and "code" goes to index 3, after "Take 1". With listeners only on
    // flipped the count is 1, and "code" goes to index 0, ahead of the flipped call, because done
    // is raised first.
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(probe->done.listenerCount()) - 1, "code");
    EXPECT_EQ(probe->calls, expected);
  }
}

// A listener's faults, each with the message and pointer the file is refused for; of several in one
// listener its members come first, then what they name in turn.
TEST_F(ContentLoader, RefusesAListenerForItsFirstFaultWithItsMessage) {
  const std::string panel = R"("target": "Canvas/Panel", "component": "Probe", )";
  // Unlike the previous table of faults, this test compares the complete error, so file name,
  // pointer and wording are all fixed here. A changed message in the loader needs the same change
  // in this table.
  const std::string at = "views/test.scene.json: /objects/0/children/0/components/0/";
  // The cases with two faults pin the order of checking: unknown members, then target, component,
  // operation and argument. For example, the unknown "x" is reported ahead of the missing object
  // Nowhere and the component 1; Nowhere is reported ahead of the absent component; and the
  // unknown type Ghost ahead of the absent operation. The value 3000000000 is an integer in JSON
  // but exceeds the int maximum of 2147483647, hence the message "expected an integer, found an
  // integer".
  struct Case {
    std::string listeners;
    std::string error;
  } cases[] = {
      {R"("done": {})", "done: expected a list of listeners, found an object"},
      {R"("done": [5])", "done/0: expected a listener object, found an integer"},
      {R"("done": [{)" + panel + R"("operation": "Hit", "argumnet": 1}])",
       "done/0/argumnet: unknown listener member argumnet"},
      {R"("done": [{"target": "Nowhere", "component": 1, "operation": "Hit", "x": 1}])",
       "done/0/x: unknown listener member x"},
      {R"("done": [{"component": "Probe", "operation": "Hit"}])", "done/0: a listener needs \"target\""},
      {R"("done": [{"target": 1, "component": "Probe", "operation": "Hit"}])",
       "done/0/target: expected a text, found an integer"},
      {R"("done": [{"target": "Nowhere", "operation": "Hit"}])", "done/0/target: no object at the path Nowhere"},
      {R"("done": [{"target": "Canvas/Panel", "operation": "Hit"}])", "done/0: a listener needs \"component\""},
      {R"("done": [{"target": "Canvas/Panel", "component": null, "operation": "Hit"}])",
       "done/0/component: expected a text, found null"},
      {R"("done": [{"target": "Canvas/Panel", "component": "Ghost"}])",
       "done/0/component: unknown component type Ghost"},
      {R"("done": [{"target": "Canvas/Label", "component": "Probe", "operation": "Hit"}])",
       "done/0/component: the object at Canvas/Label has no Probe"},
      {R"("done": [{)" + panel + R"("argument": 1}])", "done/0: a listener needs \"operation\""},
      {R"("done": [{)" + panel + R"("operation": ["Hit"]}])", "done/0/operation: expected a text, found a list"},
      {R"("done": [{)" + panel + R"("operation": "Vanish"}])", "done/0/operation: Probe has no operation Vanish"},
      {R"("done": [{)" + panel + R"("operation": "Hit", "argument": 1}])",
       "done/0/argument: the operation takes no argument"},
      {R"("done": [{)" + panel + R"("operation": "Take", "argument": "seven"}])",
       "done/0/argument: expected an integer, found a text"},
      {R"("done": [{)" + panel + R"("operation": "Take", "argument": 1.5}])",
       "done/0/argument: expected an integer, found a number"},
      {R"("done": [{)" + panel + R"("operation": "Take", "argument": 3000000000}])",
       "done/0/argument: expected an integer, found an integer"},
      {R"("done": [{)" + panel + R"("operation": "Say", "argument": 1}])",
       "done/0/argument: expected a text, found an integer"},
      {R"("done": [{)" + panel + R"("operation": "Flag", "argument": "yes"}])",
       "done/0/argument: expected a bool, found a text"},
      {R"("done": [{)" + panel + R"("operation": "Scale", "argument": null}])",
       "done/0/argument: expected a number, found null"},
      {R"("done": [{)" + panel + R"("operation": "Take"}])",
       "done/0: Probe.Take needs an integer and the event gives nothing"},
      {R"("flipped": [{)" + panel + R"("operation": "Say"}])",
       "flipped/0: Probe.Say needs a text and the event gives a bool"},
      {R"("done": [{)" + panel +
           R"("operation": "Hit"}, {"target": "Nowhere", "component": "Probe", "operation": "Hit"}])",
       "done/1/target: no object at the path Nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listeners);
    auto result = runtime::ReadContentFile("views/test.scene.json", SceneWithProbe(c.listeners), &_assets);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.Error(), at + c.error);
  }
}

TEST_F(ContentLoader, RefusesBadObjectsAndDocuments) {
  // Faults that concern the document as a whole, such as cut-off text, a list at the top, or both
  // "scene" and "template", are reported at "/". A name with a slash is refused because the slash
  // separates names in reference paths. A child without a name is reported at the child, since
  // there is no name member to point to.
  struct Case {
    std::string text;
    std::string pointer;
  } cases[] = {
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "/objects/0/components/0/type"},
      {R"({"scene": "S", "objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour"},
      {R"({"scene": "S", "objects": [{"name": "A", "children": [{"active": true}]}]})", "/objects/0/children/0"},
      {R"({"scene": "S", "objects": [{"name": "A/B"}]})", "/objects/0/name"},
      {R"({"scene": "S", "objects": [{"name": "A", "position": [1, 2]}]})", "/objects/0/position"},
      {R"({"scene": "S", "objects": [{"name": "A", "layer": 40}]})", "/objects/0/layer"},
      {R"({"scene": "S", "template": "T", "objects": []})", "/"},
      {R"({"scene": "S", "objects": [], "extra": 1})", "/extra"},
      {R"({"scene": "S", "objects": [)", "/"},
      {R"([1, 2])", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No asset source is given, which the loader accepts as long as no field asks for a picture.
    auto result = runtime::ReadContentFile("a.json", c.text, nullptr);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.Error().rfind("a.json: " + c.pointer + ": ", 0), 0u) << result.Error();
  }
}

// Of several faults the first is reported by kind, then by file order: the objects' own members,
// then the components' types, then the fields.
TEST_F(ContentLoader, OfSeveralFaultsMembersComeFirstThenTypesThenFields) {
  // Each case holds at least two faults, arranged so that plain reading order would give the wrong
  // answer. In the first, the unknown type in object 0 stands earlier, but the unknown member
  // "colour" of object 1 is reported, because members of all objects are checked before the type
  // of any component. Bad references belong to the last group with the other fields, so "Nowhere"
  // in object 0 wins over the bad count in object 1.
  struct Case {
    std::string objects;
    std::string pointer;
  } cases[] = {
      {R"({"name": "A", "components": [{"type": "Nope"}]}, {"name": "B", "colour": 1})", "/objects/1/colour"},
      {R"({"name": "A", "components": [{"type": "Nope"}], "colour": 1})", "/objects/0/colour"},
      {R"({"name": "A", "components": [{"type": "Nope"}], "children": [{"name": "x/y"}]})",
       "/objects/0/children/0/name"},
      {R"({"name": "A", "components": [{"type": "Probe", "count": "x"}]}, {"name": "B", "components": [{"type": 1}]})",
       "/objects/1/components/0"},
      {R"({"name": "A", "components": [{"type": "Probe", "count": "x"}, {"type": "Nope"}]})",
       "/objects/0/components/1/type"},
      {R"({"name": "A", "children": [{"name": "C", "components": [{"type": "Nope"}]}]},
          {"name": "B", "components": [{"type": "Ghost"}]})",
       "/objects/0/children/0/components/0/type"},
      {R"({"name": "A", "components": [{"type": "Probe", "target": {"ref": "Nowhere"}}]},
          {"name": "B", "components": [{"type": "Probe", "count": "x"}]})",
       "/objects/0/components/0/target/ref"},
      // A parent's fields come before its children's, wherever its "children" stand.
      {R"({"name": "A", "children": [{"name": "C", "components": [{"type": "Probe", "count": "y"}]}],
           "components": [{"type": "Probe", "count": "x"}]})",
       "/objects/0/components/0/count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    auto result = runtime::ReadContentFile("f.json", R"({"scene": "S", "objects": [)" + c.objects + "]}", nullptr);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.Error().rfind("f.json: " + c.pointer + ": ", 0), 0u) << result.Error();
  }
}

// References resolve against the whole file, however many objects it holds: forwards, to a later
// object's component, and to the first object with the whole path among siblings of one name.
TEST_F(ContentLoader, ReferencesOfALargeFileFindTheFirstObjectOfEachPath) {
  std::string children;
  // Gives children R0 to R99 at the indices of their numbers. The trailing comma of each is needed
  // because one more child is appended after the loop.
  for (int i = 0; i < 100; ++i) children += R"({"name": "R)" + std::to_string(i) + R"("}, )";
  // A second R5, at index 100, and the only one with a child X. The path R5 must therefore lead to
  // index 5, while R5/X must pass over that object and lead to index 100.
  children += R"({"name": "R5", "children": [{"name": "X", "components": [{"type": "Text", "text": "x"}]}]})";
  // The component with the references stands before the "children" it refers to, so each of its
  // references points forwards. In a template, paths start below the root: "R5", not "Many/R5".
  auto file = runtime::ReadContentFile("many.template.json", R"({"template": "T/Many", "root": {
      "components": [{"type": "Probe", "target": {"ref": "R5"}, "label": {"ref": "R5/X"},
                      "targets": [{"ref": "R99"}, {"ref": "R0"}],
                      "done": [{"target": "R5/X", "component": "Text", "operation": "SetText", "argument": "later"}]}],
      "children": [)" + children + "]}}",
                                       nullptr);
  ASSERT_TRUE(file) << file.Error();
  _world.LoadEmptyScene();
  engine::GameObject* root = engine::GameObject::Create("Many");
  // Fills an object that already exists instead of creating one, which is why the root is made by
  // the test and needs a scene to be created in.
  file->BuildTemplate(*root);
  auto* probe = root->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  // The 100 numbered children and the second R5; neither of the two with the same name is dropped
  // or merged.
  ASSERT_EQ(root->childCount(), 101);
  EXPECT_EQ(probe->target.Get(), root->GetChild(5));
  ASSERT_TRUE(probe->label);
  EXPECT_EQ(probe->label.Get(), root->GetChild(100)->GetChild(0)->GetComponent<engine::Text>());
  ASSERT_EQ(probe->targets.size(), 2u);
  EXPECT_EQ(probe->targets[0].Get(), root->GetChild(99));
  EXPECT_EQ(probe->targets[1].Get(), root->GetChild(0));
  // The listener was bound to the same Text that label refers to, so its effect can be read
  // through label.
  probe->done.Invoke();
  EXPECT_EQ(probe->label->text, "later");
}

TEST_F(ContentLoader, ARefusedFileRegistersNothing) {
  // The fault sits in the last object: everything before it checked well and still nothing exists.
  const std::string text = R"({"scene": "Half", "objects": [
    {"name": "Good", "components": [{"type": "Probe", "count": 1}]},
    {"name": "Bad", "components": [{"type": "Probe", "count": true}]}]})";
  // Uses LoadSceneFile and not ReadContentFile, because only the former would register the scene
  // and so leave something behind to look for.
  auto result = runtime::LoadSceneFile("half.scene.json", text, nullptr);
  ASSERT_FALSE(result);
  EXPECT_NE(result.Error().find("/objects/1/components/0/count"), std::string::npos);
  EXPECT_FALSE(engine::SceneManager::HasScene("Half"));
  // A template file is not a scene.
  EXPECT_FALSE(runtime::LoadSceneFile("t.json", R"({"template": "T", "root": {}})", nullptr));
  EXPECT_FALSE(engine::Resources::Has("T"));
}

TEST_F(ContentLoader, TemplatesInstantiateInactiveAndWakeWhenActivated) {
  // The root has no "name" member; the instances take theirs from the template path. The reference
  // and the listener are both written once here and must be bound separately in each copy.
  auto path = runtime::LoadTemplateFile("panel.template.json", R"({"template": "UI/ProbePanel", "root": {
      "components": [{"type": "Probe", "label": {"ref": "Caption"},
                      "done": [{"target": "", "component": "Probe", "operation": "Hit"}]}],
      "children": [{"name": "Caption", "components": [{"type": "Text", "text": "Подпись"}]}]}})",
                                        nullptr);
  ASSERT_TRUE(path) << path.Error();
  EXPECT_EQ(*path, "UI/ProbePanel");
  _world.LoadEmptyScene();
  auto tmpl = engine::Resources::Load("UI/ProbePanel");
  ASSERT_TRUE(tmpl);
  engine::GameObject* holder = engine::GameObject::Create("Holder");
  // Two copies under one parent, both created inactive. The second is never activated and serves
  // as the control for whatever is done to the first.
  engine::GameObject* a = tmpl->Instantiate(holder, false);
  engine::GameObject* b = tmpl->Instantiate(holder, false);
  auto* probe = a->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  // The name is the last part of the template path: "UI/ProbePanel" gives "ProbePanel".
  EXPECT_EQ(a->name(), "ProbePanel");
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(probe->awakes, 0);
  // References are already resolved at this point, before the object has ever been awake.
  EXPECT_EQ(probe->label->text, "Подпись");
  EXPECT_NE(probe->label.Get(), b->GetComponent<Probe>()->label.Get());  // each copy refers to its own
  a->SetActive(true);
  EXPECT_EQ(probe->awakes, 1);
  probe->done.Invoke();
  EXPECT_EQ(probe->calls, std::vector<std::string>{"Hit"});
  // Raising the event on a reached only a's own Probe. A listener bound to the template or shared
  // between the copies would show up here.
  EXPECT_TRUE(b->GetComponent<Probe>()->calls.empty());
}

// A scene places a view kept in its own template file; the instance keeps the scene's name and
// active state, and the template's references stay inside the instance.
TEST_F(ContentLoader, SceneObjectsCanBeInstancesOfTemplates) {
  // The template is registered first because the scene that follows is checked as soon as it is
  // loaded, and a template that is not known by then is refused.
  ASSERT_TRUE(runtime::LoadTemplateFile("tale.template.json", R"({"template": "Views/Tale", "root": {
      "components": [{"type": "Probe", "label": {"ref": "Title"}}],
      "children": [{"name": "Title", "components": [{"type": "Text", "text": "Сказки"}]}]}})",
                                        nullptr));
  // Two instances of one template. The first overrides the active state, and the second leaves it
  // out and so starts active.
  engine::Scene* scene = Load(R"({"scene": "WithViews", "objects": [{"name": "Canvas", "children": [
      {"name": "TaleCollection", "active": false, "template": "Views/Tale"},
      {"name": "Other", "template": "Views/Tale"}]}]})");
  ASSERT_NE(scene, nullptr);
  engine::GameObject* tale = scene->Find("Canvas/TaleCollection");
  ASSERT_NE(tale, nullptr);
  EXPECT_FALSE(tale->activeSelf());
  auto* probe = tale->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  // The template says only "Title". It was resolved below the instance, under the name the scene
  // gave it, and not against the scene's own paths.
  EXPECT_EQ(probe->label.Get(), scene->Find("Canvas/TaleCollection/Title")->GetComponent<engine::Text>());
  EXPECT_TRUE(scene->Find("Canvas/Other")->activeSelf());

  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {R"({"scene": "S", "objects": [{"name": "A", "template": "Views/None"}]})",
       "x.json: /objects/0/template: no template Views/None"},
      {R"({"scene": "S", "objects": [{"name": "A", "template": "Views/Tale", "components": []}]})",
       "x.json: /objects/0/components: an instance of a template takes only name, active and template"},
      {R"({"scene": "S", "objects": [{"name": "A", "template": 3}]})",
       "x.json: /objects/0/template: expected a template path"},
      {R"({"template": "Views/Loop", "root": {"children": [{"name": "A", "template": "Views/Loop"}]}})",
       "x.json: /root/children/0/template: the template Views/Loop uses itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // LoadContentFile accepts scenes as well as templates, which this table needs since its last
    // case is a template that names itself.
    auto result = runtime::LoadContentFile("x.json", c.text, nullptr);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.Error(), c.error);
  }
  // The self-referring template was turned down without leaving its path registered.
  EXPECT_FALSE(engine::Resources::Has("Views/Loop"));
}

// A path names the first object, in file order, whose names from the root spell it: siblings of
// the same name are told apart by what lies under them, and a reference may point forwards.
TEST_F(ContentLoader, APathNamesTheFirstObjectWithThatWholePath) {
  // Only the second and third Row have a Label. Root/Row therefore means the first Row, while
  // Root/Row/Label means the one in the second Row: a path is matched as a whole, not by settling
  // on the first Row and then failing. The second Root uses the same rule for Root/Deep, which the
  // first Root cannot supply.
  engine::Scene* scene = Load(R"({"scene": "Paths", "objects": [
      {"name": "Root", "components": [{"type": "Probe", "label": {"ref": "Root/Row/Label"},
                                       "target": {"ref": "Root/Row"}, "targets": [{"ref": "Root"}]}],
       "children": [
        {"name": "Row"},
        {"name": "Row", "children": [{"name": "Label", "components": [{"type": "Text", "text": "second"}]}]},
        {"name": "Row", "children": [{"name": "Label", "components": [{"type": "Text", "text": "third"}]}]}]},
      {"name": "Root", "children": [{"name": "Deep", "components": [{"type": "Probe", "target": {"ref": "Root/Deep"}}]}]}]})");
  ASSERT_NE(scene, nullptr);
  const engine::GameObject* root = scene->Find("Root");
  ASSERT_NE(root, nullptr);
  auto* probe = root->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  ASSERT_TRUE(probe->label);
  EXPECT_EQ(probe->label->text, "second");
  // The first Row, although label was resolved through the second. Two references that share a
  // beginning may pass through different objects.
  EXPECT_EQ(probe->target.Get(), root->GetChild(0));
  ASSERT_EQ(probe->targets.size(), 1u);
  EXPECT_EQ(probe->targets[0].Get(), root);
  // The second root of the same name is found where the first has no such child.
  const auto& roots = scene->rootObjects();
  ASSERT_EQ(roots.size(), 2u);
  // Fetched through the list of roots, so that the check of the reference does not itself depend
  // on looking up a path.
  auto* deep = roots[1]->GetChild(0)->GetComponent<Probe>();
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->target.Get(), roots[1]->GetChild(0));

  // Faults deep in a template name their whole pointer; a path is spelled from the template's root.
  auto refused = runtime::ReadContentFile("deep.template.json", R"({"template": "T", "root": {"children": [
      {"name": "A"}, {"name": "B", "children": [{"name": "C", "components": [
        {"type": "Probe", "label": {"ref": "B/C"}}, {"type": "Probe", "target": {"ref": "B/D"}}]}]}]}})",
                                          nullptr);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error(),
            "deep.template.json: /root/children/1/children/0/components/0/label/ref: the object at this path has no "
            "component of the field's type");
  // The same shape with references that do resolve, so the refusal above is due to the references
  // and not to the nesting.
  auto found = runtime::ReadContentFile("deep.template.json", R"({"template": "T", "root": {"children": [
      {"name": "B", "children": [{"name": "C", "components": [{"type": "Probe", "target": {"ref": ""}},
                                                           {"type": "Probe", "target": {"ref": "B/C"}}]}]}]}})",
                                        nullptr);
  EXPECT_TRUE(found) << found.Error();
  // Near misses of the valid path B/C. A path must start at the top, carry no leading, trailing or
  // doubled slash, and match case: b/C fails, unlike record keys, where "NAME" was accepted for
  // "name".
  for (const char* path : {"C", "/B/C", "B/C/", "B//C", "b/C"}) {
    auto missing = runtime::ReadContentFile("deep.template.json",
                                            std::string(R"({"template": "T", "root": {"children": [
        {"name": "B", "children": [{"name": "C", "components": [{"type": "Probe", "target": {"ref": ")") +
                                                path + R"("}}]}]}]}})",
                                            nullptr);
    ASSERT_FALSE(missing) << path;
    EXPECT_EQ(missing.Error(), std::string("deep.template.json: /root/children/0/children/0/components/0/target/ref: "
                                           "no object at the path ") +
                                   path);
  }
}

// An optional list: null leaves it unset, a list is read as one.
TEST_F(ContentLoader, OptionalFieldsAreUnsetByNull) {
  // One element, so that the result differs from the empty list the field starts with.
  engine::Scene* scene = Load(SceneWithProbe(R"("maybeLabels": [{"ref": "Canvas/Label"}])"));
  ASSERT_NE(scene, nullptr);
  auto* probe = scene->Find("Canvas/Panel")->GetComponent<Probe>();
  ASSERT_TRUE(probe->maybeLabels);
  ASSERT_EQ(probe->maybeLabels->size(), 1u);
  EXPECT_EQ((*probe->maybeLabels)[0].Get(), scene->Find("Canvas/Label")->GetComponent<engine::Text>());
  // Loads "S" again with other content. The earlier probe pointer belongs to the first scene and
  // is not used from here on.
  scene = Load(SceneWithProbe(R"("maybeLabels": null)"));
  ASSERT_NE(scene, nullptr);
  EXPECT_FALSE(scene->Find("Canvas/Panel")->GetComponent<Probe>()->maybeLabels.has_value());
  auto refused =
      runtime::ReadContentFile("o.json", SceneWithProbe(R"("maybeLabels": [{"ref": "Canvas/Go"}])"), &_assets);
  ASSERT_FALSE(refused);
  // Being optional does not change the pointer: a bad element is still named by its index within
  // the list.
  EXPECT_EQ(refused.Error().rfind("o.json: /objects/0/children/0/components/0/maybeLabels/0/ref: ", 0), 0u)
      << refused.Error();
}

TEST_F(ContentLoader, LabelsTakeTheirSizeAndAlignment) {
  engine::Scene* scene = Load(R"({"scene": "Labels", "objects": [{"name": "Caption", "components": [
      {"type": "Text", "text": "Сказки", "fontSize": 48, "alignment": "MiddleRight"}]}]})");
  ASSERT_NE(scene, nullptr);
  auto* label = scene->Find("Caption")->GetComponent<engine::Text>();
  EXPECT_EQ(label->fontSize, 48);
  EXPECT_EQ(label->alignment, engine::TextAnchor::MiddleRight);
  // "Middle" is only part of valid names such as MiddleRight. Enum values must match in full, and
  // the message repeats the value that was not recognised.
  auto refused = runtime::ReadContentFile("a.json", R"({"scene": "S", "objects": [{"name": "A", "components": [
      {"type": "Text", "alignment": "Middle"}]}]})",
                                          nullptr);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error(), "a.json: /objects/0/components/0/alignment: unknown value Middle");
}

TEST_F(ContentLoader, AScrollAreaTakesItsContentAxesAndMovement) {
  // Content is given a "rect" so that it has the RectTransform that the content field refers to.
  // The component names it before it is listed among the children.
  engine::Scene* scene = Load(R"({"scene": "Scroll", "objects": [{"name": "List",
      "components": [{"type": "ScrollRect", "content": {"ref": "List/Content"}, "horizontal": false,
                      "movementType": "Clamped"}],
      "children": [{"name": "Content", "rect": {"sizeDelta": [0, 900]}}]}]})");
  ASSERT_NE(scene, nullptr);
  auto* scroll = scene->Find("List")->GetComponent<engine::ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  ASSERT_TRUE(scroll->content);
  EXPECT_EQ(scroll->content->gameObject(), scene->Find("List/Content"));
  EXPECT_FALSE(scroll->viewport) << "its own rect when unset";
  EXPECT_FALSE(scroll->horizontal);
  // Not set in the file, so this shows the default stays and that turning horizontal off does not
  // affect it.
  EXPECT_TRUE(scroll->vertical);
  EXPECT_EQ(scroll->movementType, engine::ScrollRect::MovementType::Clamped);
  // The path A does exist, but the object has no "rect" and so nothing that the field could hold.
  auto refused = runtime::ReadContentFile("s.json", R"({"scene": "S", "objects": [{"name": "A", "components": [
      {"type": "ScrollRect", "content": {"ref": "A"}}]}]})",
                                          nullptr);
  ASSERT_FALSE(refused) << "the content must be a rect";
}

// Is<T> holds for the type itself and its bases, and not the other way round: a ProbeChild is a
// Probe, but a Probe is not a ProbeChild.
TEST(ComponentRegistry, KnowsTypesTheirBasesAndRefusesATypeTwice) {
  const engine::ComponentType* child = engine::ComponentTypes::Find("ProbeChild");
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->Is<Probe>());
  EXPECT_TRUE(child->Is<engine::Component>());
  EXPECT_FALSE(engine::ComponentTypes::Find("Probe")->Is<ProbeChild>());
  EXPECT_FALSE(engine::ComponentTypes::Find("Text")->Is<Probe>());
  EXPECT_EQ(engine::ComponentTypes::Find("Probe")->FindOperation("Take")->parameter, engine::ArgumentKind::Int);
  EXPECT_EQ(engine::ComponentTypes::Find("NoSuchType"), nullptr);
  // The first registration is the static one near the top of the file. Every name has a single
  // meaning for the whole process, so a repeat throws even though it names the same class.
  EXPECT_THROW(engine::RegisterComponent<Probe>("Probe"), std::logic_error);
}

TEST(ContentPaths, StayInsideTheirRoot) {
  for (const char* good : {"a.png", "sprites/eye.png", "a/b/c.mp3"})
    EXPECT_TRUE(runtime::IsSafeContentPath(good)) << good;
  // These fail for an absolute start, a step up or a "." segment, a doubled or trailing slash, or
  // a backslash. The step up is refused wherever it stands in the path, not only at the front.
  for (const char* bad : {"", "/etc/passwd", "../a.png", "a/../../b", "a//b", "./a", "a\\b", "a/"})
    EXPECT_FALSE(runtime::IsSafeContentPath(bad)) << bad;
}

// Data assets of the packaged folder become text assets by name; one that is not a JSON object
// refuses the folder.
TEST(PackagedContent, DataAssetsAreTextAssetsByName) {
  testkit::TestWorld w;
  const auto dir = w.dataDir() / "content";
  std::filesystem::create_directories(dir / "data");
  // Each stream is a temporary that is destroyed at the end of its statement, which flushes and
  // closes the file. Keeping one open in a variable could leave the loader reading an incomplete
  // file.
  std::ofstream(dir / "popups.json") << R"({"popups": []})";
  std::ofstream(dir / "navigation.json") << R"({"gameEvents": {}})";
  std::ofstream(dir / "data" / "Catalogue.asset.json") << R"({"entries": [1, 2]})";
  // Not valid JSON, yet the folder below loads: a file whose name lacks a recognised ending such
  // as .asset.json is passed over and not parsed.
  std::ofstream(dir / "notes.json") << "not read";
  ASSERT_TRUE(runtime::LoadPackagedContent(dir.string()));
  // The name is the file name without its folder and ending, so data/Catalogue.asset.json becomes
  // "Catalogue". The text comes back exactly as written.
  EXPECT_EQ(engine::Resources::LoadText("Catalogue"), std::optional<std::string>(R"({"entries": [1, 2]})"));
  EXPECT_FALSE(engine::Resources::LoadText("notes"));

  // A scene may use a template that sorts after it; a missing one refuses the folder.
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::create_directories(dir / "templates");
  // "scenes/" sorts before "templates/", so reading strictly in path order would meet this scene
  // while its template is still unknown.
  std::ofstream(dir / "scenes" / "a.scene.json")
      << R"({"scene": "UsesPanel", "objects": [{"name": "P", "template": "Views/Panel"}]})";
  std::ofstream(dir / "templates" / "panel.template.json") << R"({"template": "Views/Panel", "root": {}})";
  ASSERT_TRUE(runtime::LoadPackagedContent(dir.string()));
  EXPECT_TRUE(engine::SceneManager::HasScene("UsesPanel"));
  // Both files go, so that the broken asset written next is the only fault in the folder. Leaving
  // the scene without its template would add a second one.
  std::filesystem::remove(dir / "templates" / "panel.template.json");
  std::filesystem::remove(dir / "scenes" / "a.scene.json");

  std::ofstream(dir / "Broken.asset.json") << "[1, 2]";
  json::Status refused = runtime::LoadPackagedContent(dir.string());
  ASSERT_FALSE(refused);
  // The path in the message is relative to the content folder, and the pointer "/" stands for the
  // document as a whole. "[1, 2]" parses as JSON but is a list, which is not accepted for a data
  // asset.
  EXPECT_EQ(refused.Error(), "Broken.asset.json: /: not a JSON object");
  EXPECT_FALSE(engine::Resources::LoadText("Broken"));
}

// Of a folder of many files, everything registers, or the first refused file in path order is the
// one reported and nothing registers.
TEST(PackagedContent, ManyFilesGiveTheOutcomeOfReadingThemInPathOrder) {
  testkit::TestWorld w;
  const auto dir = w.dataDir() / "content";
  std::filesystem::create_directories(dir / "templates");
  std::filesystem::create_directories(dir / "sprites");
  std::ofstream(dir / "popups.json") << R"({"popups": []})";
  std::ofstream(dir / "navigation.json") << R"({"gameEvents": {}})";
  // As with the picture above, the length is given because of the zero bytes inside; here the
  // header says 3 x 2 pixels.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02", 24);  // the size is all it reads
  for (int i = 0; i < 40; ++i) {
    // Starting at 100 keeps every number at three digits, so t100 to t139 sort by name in the same
    // order as by number. With plain 0 to 39, t10 would sort before t2.
    const std::string n = std::to_string(100 + i);
    // Binary mode is needed because the header contains newline bytes, which text mode would
    // change on some platforms.
    std::ofstream(dir / "sprites" / ("p" + n + ".png"), std::ios::binary) << png;
    // Each template needs a picture of its own, so the load succeeds only if all 40 templates find
    // theirs among the files of the same folder.
    std::ofstream(dir / "templates" / ("t" + n + ".template.json"))
        << R"({"template": "Many/T)" + n + R"(", "root": {"components": [{"type": "Image", "sprite": "sprites/p)" + n +
               R"(.png"}]}})";
  }
  ASSERT_TRUE(runtime::LoadPackagedContent(dir.string()));
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(100 + i);
    EXPECT_TRUE(engine::Resources::Has("Many/T" + n)) << n;
    EXPECT_NE(engine::Resources::LoadSprite("sprites/p" + n + ".png"), nullptr) << n;
  }

  // Three changes to a folder that has just loaded well: t125 gets an unknown member, t131 is not
  // JSON at all, and t140 is a valid new template behind both. The error must be that of t125, the
  // first in path order, whichever fault is met first.
  std::ofstream(dir / "templates" / "t125.template.json") << R"({"template": "Many/T125", "root": {"bad": 1}})";
  std::ofstream(dir / "templates" / "t131.template.json") << "not json";
  std::ofstream(dir / "templates" / "t140.template.json") << R"({"template": "Many/New", "root": {}})";
  json::Status refused = runtime::LoadPackagedContent(dir.string());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error().rfind("templates/t125.template.json: ", 0), 0u) << refused.Error();
  // A new path is needed for this check. The names Many/T100 to Many/T139 were registered by the
  // successful load above, so finding them would say nothing about the refused one.
  EXPECT_FALSE(engine::Resources::Has("Many/New")) << "nothing of a refused folder registers";
}

}  // namespace
