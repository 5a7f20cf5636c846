// One frame of a busy view drawn offscreen at 1080 x 1920 against filling the same rects with
// one colour in a flat loop over the surface.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/support/ratio_table.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "platform/ui_views.h"
#include "runtime/layout/screen_size.h"
#include "runtime/render/font_locator.h"
#include "runtime/render/offscreen_renderer.h"
#include "runtime/render/render_module.h"
#include "runtime/render/sdl/sdl_offscreen_canvas.h"
#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

constexpr int kCards = 24;  // pictures with captions in the scroll list

// A sign-up form over a scrolling list of picture cards, a progress bar and a popup on top:
// every kind of control the renderer draws.
struct BusyView {
  // Members are destroyed in reverse order, so the renderer goes before the world that holds the
  // objects it draws.
  testkit::TestWorld world;
  std::unique_ptr<runtime::OffscreenRenderer> screen;
  std::vector<GameObject*> drawn;

  // Records the object in `drawn` as it is made. Parents are made before their children, so the
  // list runs from back to front and the flat fill can paint it in order.
  GameObject* Control(const std::string& name, GameObject* parent, Vector2 center, Vector2 size) {
    auto* go = GameObject::Create(name, parent);
    auto* r = go->AddComponent<RectTransform>();
    r->anchoredPosition = center;
    r->sizeDelta = size;
    drawn.push_back(go);
    return go;
  }
  Text* Label(GameObject* parent, const std::string& text, float size) {
    auto* go = GameObject::Create("Text", parent);
    drawn.push_back(go);
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    return t;
  }

  // Runs again for each call of either benchmark function, outside the timed loop. The size 1080 x
  // 1920 is repeated in the view, the renderer and the flat benchmark's surface; change them
  // together, or the two sides no longer cover the same area.
  BusyView() {
    runtime::SetScreenSize(1080, 1920);
    world.LoadEmptyScene();
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    auto* view = Control("View", canvas, {0, 0}, {1080, 1920});
    view->AddComponent<Image>()->color = {0.95f, 0.93f, 0.85f, 1};
    Label(Control("Title", view, {0, 860}, {1000, 120}), "Регистрация <b>нового</b> аккаунта", 56);
    const char* hints[] = {"Имя пользователя", "Почта", "Пароль"};
    for (int i = 0; i < 3; ++i) {
      // Centres at 700, 540 and 380: with a height of 130 the fields are 30 apart.
      auto* field = Control(hints[i], view, {0, 700 - i * 160.0f}, {960, 130});
      field->AddComponent<InputField>();
      Label(field, hints[i], 40)->color = {0.5f, 0.5f, 0.5f, 1};
    }
    auto* tick = Control("License", view, {0, 250}, {960, 90});
    tick->AddComponent<Toggle>()->SetIsOnWithoutNotify(true);
    Label(tick, "Я принимаю условия использования", 36);
    auto* list = Control("List", view, {0, -300}, {1000, 900});
    auto* scroll = list->AddComponent<ScrollRect>();
    auto* content = Control("Content", list, {0, 0}, {1000, kCards * 160.0f});
    scroll->content = content->GetComponent<RectTransform>();
    auto picture = std::make_shared<Texture2D>(256, 256, "card");
    std::vector<Color32> pixels(256 * 256);
    // A row is 256 pixels wide, so the low byte of the index is the column and the next byte the
    // row: pixel 515 gets red 3 and green 2. The picture is a gradient, not one flat colour.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = {uint8_t(i), uint8_t(i >> 8), 180, 255};
    picture->SetPixels32(std::move(pixels));
    picture->Apply();
    auto sprite = std::make_shared<Sprite>(Sprite{"card", {0, 0, 256, 256}, {0.5f, 0.5f}, picture});
    for (int i = 0; i < kCards; ++i) {
      // Places the cards from the top of the content downwards. With 24 cards the content is 3840
      // high and reaches 1920 above its centre; card 0 sits at 1920 - 80 = 1840 and card 23 at
      // 1840 - 3680 = -1840, so the column stays centred if kCards changes. A height of 150 in
      // steps of 160 leaves gaps of 10.
      auto* card = Control("Card", content, {0, kCards * 80.0f - 80 - i * 160.0f}, {960, 150});
      card->AddComponent<Image>()->color = {1, 1, 1, 1};
      auto* image = Control("Picture", card, {-400, 0}, {140, 140})->AddComponent<Image>();
      image->sprite = sprite;
      Label(Control("Caption", card, {80, 0}, {760, 140}), "Игрушка №" + std::to_string(i + 1), 40)->color = {0, 0, 0,
                                                                                                              1};
    }
    auto* bar = Control("Progress", view, {0, -820}, {960, 40})->AddComponent<Image>();
    bar->type = Image::Type::Filled;
    bar->fillAmount = 0.6f;
    auto* button = Control("SignUp", view, {0, -900}, {960, 110});
    button->AddComponent<Button>();
    Label(button, "Зарегистрироваться", 44);

    ui::PopupTemplate t;
    t.name = "Note";
    t.labels = {"Нет подключения к интернету", "Проверь сеть и попробуй ещё раз"};
    t.showDuration = t.hideDuration = 0;
    ui::PopupDatabase::Register(t);
    auto* popup = ui::UIPopup::GetPopup("Note");
    popup->gameObject()->Find("Container")->AddComponent<RectTransform>()->sizeDelta = {900, 500};
    popup->Show(true);
    world.StepUntil([&] { return popup->isVisible(); }, 60);
    // The popup's parts are not made by Control, so they are recorded by hand, and last because
    // they lie on top of the view.
    drawn.push_back(popup->gameObject()->Find("Overlay"));
    drawn.push_back(popup->gameObject()->Find("Container"));

    runtime::InstallCanvasFactory(&runtime::LinkedCanvasFactory());
    screen = std::make_unique<runtime::OffscreenRenderer>(1080, 1920, runtime::FindCyrillicFont());
    // Comes after the controls and the popup exist; the flat benchmark reads their rectangles
    // straight after construction, without drawing a frame first.
    ui::LayoutNow();
  }
};

void BM_DrawBusyViewFrame(benchmark::State& state) {
  BusyView view;
  view.screen->DrawFrame();  // text and textures cached, as on every frame after the first
  for (auto _ : state) {
    view.screen->DrawFrame();
    benchmark::DoNotOptimize(view.screen->pixels().pixels);
    benchmark::ClobberMemory();
  }
  // Rate and invert together give time / (iterations * 0.001), which is milliseconds per frame:
  // 100 frames in 1.5 s give 1.5 / 0.1 = 15.
  state.counters["frame_ms"] =
      benchmark::Counter(state.iterations() * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The ratio table divides the two times without converting them, so this benchmark and the flat
// one must keep the same unit.
BENCHMARK(BM_DrawBusyViewFrame)->Unit(benchmark::kMillisecond);

// The same rects, cleared and filled with one colour straight into the surface's pixels.
void BM_FillSameRectsFlat(benchmark::State& state) {
  BusyView view;
  std::vector<SDL_Rect> rects;
  for (auto* go : view.drawn) {
    const Rect r = ui::ScreenRectOf(*go);
    // The casts drop fractions toward zero. Rectangles may reach past the surface, since
    // SDL_FillRect clips to it.
    rects.push_back({int(r.x), int(r.y), int(r.width), int(r.height)});
  }
  // A surface of the canvas's size and layout.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
  // Packed once, with full alpha: 200, 120, 40 becomes 0xFFC87828. SDL_FillRect stores that value
  // as it is, without blending.
  const Uint32 colour = SDL_MapRGB(s->format, 200, 120, 40);
  for (auto _ : state) {
    SDL_FillRect(s, nullptr, 0);
    for (const auto& r : rects) SDL_FillRect(s, &r, colour);
    benchmark::DoNotOptimize(s->pixels);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(s);
}
BENCHMARK(BM_FillSameRectsFlat)->Unit(benchmark::kMillisecond);

}  // namespace

RATIO_GOAL("one frame of a busy view offscreen at 1080 x 1920", "BM_DrawBusyViewFrame", "BM_FillSameRectsFlat", 4.0);
REPORTED_FIGURE("its frame time (60 fps is 16.7 ms)", "BM_DrawBusyViewFrame", "frame_ms");

int main(int argc, char** argv) { return benchtable::Main(argc, argv); }
