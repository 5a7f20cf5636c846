/*
 * Exercises the progress bar components in a live test world by setting a fraction with SetProcent
 * and reading the result back from the image, text, slider, rotation or material that shows it.
 * Each test gets an empty scene, and log lines are gathered so that the shader test can check its
 * warnings. Most bars are built in code; one test builds them from a JSON template to cover how
 * content fills their lists. The list tests rely on the difference between a list that is present
 * but empty and one that is missing.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TesmarGroup.Utility.ProgressBars/progress_bar_kinds.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "runtime/content/content_loader.h"
#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

class ProgressBarTest : public ::testing::Test {
 protected:
  ProgressBarTest() {
    tw.LoadEmptyScene();
    // The callback captures this and writes to lines, so it has to be removed before the members
    // go. The destructor body does that, as members are destroyed only after it has run.
    _log = Debug::AddListener([this](LogLevel, const std::string& text) { lines.push_back(text); });
  }
  ~ProgressBarTest() override { Debug::RemoveListener(_log); }

  testkit::TestWorld tw;
  std::vector<std::string> lines;
  int _log = 0;
};

TEST_F(ProgressBarTest, ValueIsClampedStoredAndShownOnTheOwnImage) {
  auto* object = GameObject::Create("Bar");
  auto* image = object->AddComponent<Image>();
  auto* bar = object->AddComponent<ImageFillingProgressBar>();
  // Input outside 0 to 1 is pulled to the nearer end, so 1.7 shows as 1 and -0.2 as 0. The stored
  // value must be the clamped one too, not the raw input.
  const std::pair<float, float> cases[] = {{1.7f, 1}, {-0.2f, 0}, {0.25f, 0.25f}, {1, 1}, {0, 0}};
  for (auto [in, shown] : cases) {
    bar->SetProcent(in);
    EXPECT_FLOAT_EQ(bar->Procent(), shown) << in;
    EXPECT_FLOAT_EQ(image->fillAmount, shown) << in;
  }
}

TEST_F(ProgressBarTest, PlintoLightsImagesOneAfterAnother) {
  auto* object = GameObject::Create("Plinto");
  auto* bar = object->AddComponent<PlintoProgressBar>();
  std::vector<Image*> images;
  for (int i = 0; i < 4; ++i) {
    images.push_back(GameObject::Create("Cell", object)->AddComponent<Image>());
    bar->images->emplace_back(images.back());
  }
  // Over four images 0.6 comes to 2.4 lit cells: images 0 and 1 are full, image 2 is 0.4 of the
  // way and image 3 stays empty.
  bar->SetProcent(0.6f);
  const Color full = bar->fullyColor, empty = bar->emptyColor;
  auto expectColor = [](Color got, Color want, int i) {
    EXPECT_NEAR(got.r, want.r, 1e-5) << i;
    EXPECT_NEAR(got.g, want.g, 1e-5) << i;
    EXPECT_NEAR(got.b, want.b, 1e-5) << i;
  };
  expectColor(images[0]->color, full, 0);
  expectColor(images[1]->color, full, 1);
  // The literals give 0.7, about 0.669 and about 0.306. They also pin the default colours, a 0.5
  // grey when empty, so changing those defaults breaks this check even if the blending is right.
  expectColor(images[2]->color,
              {0.5f + 0.5f * 0.4f, 0.5f + (0.92156863f - 0.5f) * 0.4f, 0.5f + (0.015686275f - 0.5f) * 0.4f}, 2);
  expectColor(images[3]->color, empty, 3);
}

// The lists of the list kinds come from content; null leaves a list missing.
TEST_F(ProgressBarTest, ListsComeFromContent) {
  // The references name children that come later in the same JSON, so they can be resolved only
  // once the whole tree is known.
  auto path = runtime::LoadTemplateFile("plinto.template.json", R"({"template": "Bars/Plinto", "root": {
      "components": [{"type": "PlintoProgressBar", "images": [{"ref": "A"}, {"ref": "B"}]},
                     {"type": "TextVariantsProgressBar", "texts": null}],
      "children": [{"name": "A", "components": [{"type": "Image"}]}, {"name": "B", "components": [{"type": "Image"}]}]}})",
                                        nullptr);
  ASSERT_TRUE(path) << path.Error();
  // The name comes from the template field inside the JSON, not from the file name passed to the
  // loader.
  GameObject* bar = Resources::Instantiate("Bars/Plinto");
  ASSERT_NE(bar, nullptr);
  auto* plinto = bar->GetComponent<PlintoProgressBar>();
  ASSERT_TRUE(plinto->images);
  ASSERT_EQ(plinto->images->size(), 2u);
  plinto->SetProcent(1);
  // B is the second of two images, so it is lit at 1 only if both references were wired and kept
  // in order.
  const Color lit = bar->Find("B")->GetComponent<Image>()->color;
  EXPECT_NEAR(lit.g, plinto->fullyColor.g, 1e-5);
  EXPECT_NEAR(lit.b, plinto->fullyColor.b, 1e-5);
  EXPECT_FALSE(bar->GetComponent<TextVariantsProgressBar>()->texts.has_value());
}

TEST_F(ProgressBarTest, ListKindsFailOnAnEmptyOrMissingList) {
  auto* object = GameObject::Create("Lists");
  auto* plinto = object->AddComponent<PlintoProgressBar>();
  auto* sprites = object->AddComponent<SpriteChangeOnImageProgressBar>();
  auto* texts = object->AddComponent<TextVariantsProgressBar>();
  auto* repeater = object->AddComponent<RepeaterProgressBar>();
  // Turns the outcome of a call into text. Only std::invalid_argument is caught, so an exception
  // of another type escapes and fails the test.
  auto message = [](auto&& call) {
    try {
      call();
    } catch (const std::invalid_argument& e) { return std::string(e.what()); }
    return std::string("no error");
  };
  // A newly added component has its list present but empty, which gives a different message from a
  // missing list.
  EXPECT_EQ(message([&] { plinto->SetProcent(0.5f); }), "Please fulling list images");
  EXPECT_EQ(message([&] { sprites->SetProcent(0.5f); }), "Please fulling list sprites");
  EXPECT_EQ(message([&] { texts->SetProcent(0.5f); }), "Please fulling list texts");
  // An empty repeater is accepted, since it simply has no bars to pass the value to.
  EXPECT_EQ(message([&] { repeater->SetProcent(0.5f); }), "no error");
  // After reset the lists are missing, and the message becomes the bare field name. Here the
  // repeater fails like the others.
  plinto->images.reset();
  sprites->sprites.reset();
  texts->texts.reset();
  repeater->progressBars.reset();
  EXPECT_EQ(message([&] { plinto->SetProcent(0.5f); }), "images");
  EXPECT_EQ(message([&] { sprites->SetProcent(0.5f); }), "sprites");
  EXPECT_EQ(message([&] { texts->SetProcent(0.5f); }), "texts");
  EXPECT_EQ(message([&] { repeater->SetProcent(0.5f); }), "progressBars");
}

TEST_F(ProgressBarTest, SpriteAndTextIndexIsTruncated) {
  auto* object = GameObject::Create("Variants");
  auto* image = object->AddComponent<Image>();
  auto* text = object->AddComponent<Text>();
  auto* sprites = object->AddComponent<SpriteChangeOnImageProgressBar>();
  auto* texts = object->AddComponent<TextVariantsProgressBar>();
  for (const char* name : {"a", "b", "c"}) {
    sprites->sprites->push_back(MakeSprite(name, 10, 10));
    texts->texts->push_back(name);
  }
  // The index is the value times the last index, truncated. With three entries 0.49 gives 0.98 and
  // so 0, while 0.99 gives 1.98 and so 1; only a full 1 reaches "c".
  const std::pair<float, const char*> cases[] = {{0, "a"}, {0.49f, "a"}, {0.5f, "b"}, {0.99f, "b"}, {1, "c"}};
  for (auto [value, shown] : cases) {
    sprites->SetProcent(value);
    texts->SetProcent(value);
    EXPECT_EQ(image->sprite->name, shown) << value;
    EXPECT_EQ(text->text, shown) << value;
  }
}

TEST_F(ProgressBarTest, RepeaterSkipsItselfAndMissingBarsAndReachesSliderAndRotation) {
  auto* object = GameObject::Create("Repeater");
  auto* repeater = object->AddComponent<RepeaterProgressBar>();
  auto* sliderBar = GameObject::Create("S", object)->AddComponent<SliderProgressBar>();
  sliderBar->slider = sliderBar->gameObject()->AddComponent<Slider>();
  auto* rotation = GameObject::Create("R", object)->AddComponent<RotationProgressBar>();
  rotation->minRotation = {0, 0, 0};
  rotation->maxRotation = {0, 0, 90};
  auto* gone = GameObject::Create("Gone", object)->AddComponent<ImageFillingProgressBar>();
  *repeater->progressBars = {repeater, sliderBar, nullptr, gone, rotation};
  Object::Destroy(gone->gameObject());
  // The step lets the destruction take effect, so the list now holds the repeater itself, a null
  // and a destroyed bar between the two live ones.
  tw.Step();

  // Passing the value on to itself would recurse without end, so returning from this call already
  // shows that the repeater skips its own entry.
  repeater->SetProcent(0.5f);
  EXPECT_FLOAT_EQ(sliderBar->slider->value(), 0.5f);
  EXPECT_NEAR(rotation->gameObject()->localEulerAngles().z, 45, 1e-3);
  EXPECT_FLOAT_EQ(repeater->Procent(), 0.5f);
}

TEST_F(ProgressBarTest, ShaderPropertyIsSetOrAWarningSaysWhyNot) {
  auto* object = GameObject::Create("Shader");
  auto* renderer = object->AddComponent<Renderer>();
  auto* bar = object->AddComponent<ShaderPropertyProgressBar>();
  bar->shaderPropertyName = "_Fill";

  bar->SetProcent(0.3f);
  EXPECT_EQ(lines.back(), "Material in renderer is null");

  renderer->material = std::make_shared<Material>("M");
  bar->SetProcent(0.3f);
  EXPECT_EQ(lines.back(), "Material in renderer not contain property _Fill");
  // Setting the value must not create the property as a side effect; it has to be declared first,
  // as below.
  EXPECT_FALSE(renderer->material->HasProperty("_Fill"));

  renderer->material->DeclareFloat("_Fill");
  bar->SetProcent(0.3f);
  EXPECT_FLOAT_EQ(renderer->material->GetFloat("_Fill"), 0.3f);
}

}  // namespace
