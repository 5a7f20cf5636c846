// The small display components of the capture screens, and the preview of a recorded video.
#include "app/capture/down_sampler.h"
#include "app/capture/frame_behaviour.h"
#include "app/capture/help_button_behaviour.h"
#include "app/capture/image_stretcher.h"
#include "app/capture/toggle_color_handler.h"
#include "app/capture/video_length_indicator.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/rect_transform.h"
#include "tests/app/capture/capture_kit.h"

namespace {

// Places each component on objects in a headless world, steps frames and reads back what it
// changed: fill, scale, colour, sprite, size or texture. Values that a component reads while
// starting are set before the first step, or while its object is still inactive. Most tests need
// only the world and log from CaptureBench; the video preview also calls Build(), because it needs
// a recorder that has produced a file.
class DisplayComponents : public capturetest::CaptureBench {};

TEST_F(DisplayComponents, TheLengthRingFillsOverTheGivenLengthOfGameTime) {
  auto* go = engine::GameObject::Create("Ring");
  auto* image = go->AddComponent<engine::Image>();
  auto* ring = go->AddComponent<VideoLengthIndicator>();
  tw.Step();
  // The test never sets the type, so the component itself has to switch the image to Filled,
  // without which fillAmount would not show.
  EXPECT_EQ(image->type, engine::Image::Type::Filled);
  EXPECT_EQ(image->fillAmount, 0);
  ring->StartIndication(4);
  tw.StepFor(2);
  // Two of four seconds is 0.5. The tolerance of 0.02 is 0.08 s of the four, about five frames at
  // 60 per second.
  EXPECT_NEAR(image->fillAmount, 0.5, 0.02);
  // Five seconds have now passed, which unclamped would be 5 / 4 = 1.25.
  tw.StepFor(3);
  EXPECT_EQ(image->fillAmount, 1);  // clamped
  ring->StopIndication();
  // Stepping on after the stop shows that the ring stays empty and does not resume filling.
  tw.StepFor(0.5);
  EXPECT_EQ(image->fillAmount, 0);
}

TEST_F(DisplayComponents, StretchingCoversTheScreenAndInnerAdaptingFitsIt) {
  engine::Screen::SetResolution(1000, 1000, true);
  auto* go = engine::GameObject::Create("Picture");
  go->AddComponent<engine::RectTransform>();
  auto* image = go->AddComponent<engine::Image>();
  image->sprite = engine::MakeSprite("wide", 200, 100);
  // The 200 by 100 sprite fits the 1000 by 1000 screen 5 times across and 10 times down. Fitting
  // inside takes the smaller factor, 5; covering, further down, takes the larger, 10.
  ImageStretcher::InnerAdaptImage(*image);
  EXPECT_FLOAT_EQ(go->localScale.x, 5);
  EXPECT_FLOAT_EQ(go->localScale.z, 5);
  // Back to 1, because the scale of 5 left by the fit would enter the next measurement.
  go->localScale = {1, 1, 1};
  ImageStretcher::AdaptImage(*image);
  EXPECT_FLOAT_EQ(go->localScale.x, 10);
  EXPECT_FLOAT_EQ(go->localScale.y, 10);
  // The cover variants measure with the scale the image already has.
  ImageStretcher::StretchImage(*image);
  // At scale 10 the picture already measures 2000 by 1000 and covers the screen, so the factor is
  // 1. It replaces the old scale instead of multiplying it, which brings the picture back to its
  // own size.
  EXPECT_FLOAT_EQ(go->localScale.x, 1);
  ImageStretcher::AdaptImage(*image, 50);
  // From scale 1 this is 50 / 200, the ratio to the sprite's width; the height would have given 50
  // / 100 = 0.5.
  EXPECT_FLOAT_EQ(go->localScale.x, 0.25f);
}

TEST_F(DisplayComponents, AStretcherWithoutAnImageWarnsAndOneWithAnimationGrows) {
  auto* bare = engine::GameObject::Create("Bare")->AddComponent<ImageStretcher>();
  bare->AdaptOnStart = true;
  auto* go = engine::GameObject::Create("Growing");
  go->AddComponent<engine::RectTransform>();
  go->AddComponent<engine::Image>()->sprite = engine::MakeSprite("p", 10, 10);
  auto* growing = go->AddComponent<ImageStretcher>();
  growing->UseAnimation = true;
  growing->EnlargeSpeed = 5;
  tw.Step();
  EXPECT_TRUE(Logged("No attached image found"));
  // Read after the first step, so any growth during start-up is already included and only the next
  // ten frames are measured.
  const float started = go->localScale.x;
  tw.Step(10);
  // Each frame adds 5 * 0.0001 = 0.0005, so ten frames add 0.005. The growth counts frames, not
  // seconds.
  EXPECT_NEAR(go->localScale.x, started + 10 * 5 * 0.0001, 1e-5);
  EXPECT_NEAR(go->localScale.y, go->localScale.x, 1e-6);
  EXPECT_EQ(go->localScale.z, 1);
}

TEST_F(DisplayComponents, TheDownSamplerLowersTheResolution) {
  engine::Screen::SetResolution(1080, 1920, true);
  // The ratio is set before the first step, when the component starts: 1080 * 0.5 = 540 and 1920 *
  // 0.5 = 960.
  engine::GameObject::Create("Down")->AddComponent<TesmarGroup::Utiles::DownSampler>()->_downSamplerRatio = 0.5f;
  tw.Step();
  EXPECT_EQ(engine::Screen::width(), 540);
  EXPECT_EQ(engine::Screen::height(), 960);
}

TEST_F(DisplayComponents, AFrameTakesItsRawImagesUvSize) {
  auto* raw = engine::GameObject::Create("Raw")->AddComponent<engine::RawImage>();
  raw->uvRect = {0, 0, 0.5f, 0.25f};
  auto* go = engine::GameObject::Create("Frame");
  auto* rect = go->AddComponent<engine::RectTransform>();
  go->AddComponent<engine::Image>();
  go->AddComponent<FrameBehaviour>()->rawImage = raw;
  tw.Step();
  // The uv size is taken as it stands, 0.5 by 0.25 units, and is not multiplied by a texture's
  // size.
  EXPECT_FLOAT_EQ(rect->rect().width, 0.5f);
  EXPECT_FLOAT_EQ(rect->rect().height, 0.25f);
}

TEST_F(DisplayComponents, ToggleColoursAndSprites) {
  const engine::Color on{0, 1, 0, 1}, off{1, 0, 0, 1};
  auto* go = engine::GameObject::Create("Colour");
  auto* toggle = go->AddComponent<engine::Toggle>();
  auto* image = go->AddComponent<engine::Image>();
  auto* handler = go->AddComponent<ToggleColorHandler>();
  handler->_selectedColor = on;
  handler->_deselectedColor = off;
  tw.Step();
  // Calls the handler directly. The set_isOn below goes through the toggle instead, so it passes
  // only if the handler has subscribed to the toggle's changes.
  handler->Toggle(false);
  EXPECT_EQ(image->color, off);
  toggle->set_isOn(true);
  EXPECT_EQ(image->color, on);

  auto selected = engine::MakeSprite("on", 1, 1), deselected = engine::MakeSprite("off", 1, 1);
  auto* spriteObject = engine::GameObject::Create("Sprite");
  spriteObject->SetActive(false);  // the design-time values come before it wakes
  auto* spriteToggle = spriteObject->AddComponent<engine::Toggle>();
  auto* spriteImage = spriteObject->AddComponent<engine::Image>();
  auto* spriteHandler = spriteObject->AddComponent<ToggleColorHandler>();
  spriteHandler->_useSpritesInstead = true;
  spriteHandler->_selectedSprite = selected;
  spriteHandler->_deselectedSprite = deselected;
  spriteObject->SetActive(true);
  spriteToggle->set_isOn(true);
  EXPECT_EQ(spriteImage->sprite, selected);
  spriteToggle->set_isOn(false);
  EXPECT_EQ(spriteImage->sprite, deselected);

  auto* label = engine::GameObject::Create("Label");
  label->SetActive(false);
  label->AddComponent<engine::Toggle>();
  label->AddComponent<engine::Text>();
  // The graphic here is a Text, which has no sprite to swap, so waking up must end in the log
  // message and not in a crash.
  label->AddComponent<ToggleColorHandler>()->_useSpritesInstead = true;
  label->SetActive(true);
  EXPECT_TRUE(Logged("Cannot cast graphic to image."));
}

TEST_F(DisplayComponents, TheHelpOpensOnTheFirstLaunchOnly) {
  auto* first = engine::GameObject::Create("Help");
  auto* toggle = first->AddComponent<engine::Toggle>();
  first->AddComponent<HelpButtonBehaviour>();
  tw.Step();
  EXPECT_TRUE(toggle->isOn());
  // The stored value is what the second button finds: it leaves its toggle off and removes its own
  // component, as the null GetComponent shows.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("FirstLaunch"), 1);

  auto* second = engine::GameObject::Create("HelpAgain");
  auto* secondToggle = second->AddComponent<engine::Toggle>();
  second->AddComponent<HelpButtonBehaviour>();
  tw.Step();
  EXPECT_FALSE(secondToggle->isOn());
  EXPECT_EQ(second->GetComponent<HelpButtonBehaviour>(), nullptr);
}

TEST_F(DisplayComponents, ThePreviewShowsTheVideosFirstPictureAndPlaysToTheEnd) {
  Build();
  auto* picture = engine::GameObject::Create("Picture");
  picture->SetActive(false);
  auto* shown = picture->AddComponent<engine::RawImage>();
  auto* previewerObject = engine::GameObject::Create("Previewer");
  previewerObject->SetActive(false);
  auto* previewer = previewerObject->AddComponent<VideoPreviewer>();
  previewer->videoRecorder = videos;
  previewer->previewImage = shown;
  previewerObject->SetActive(true);
  tw.Step();
  ASSERT_TRUE(previewer->renderTexture);
  EXPECT_EQ(previewer->renderTexture->width(), 48);
  // The image shows the very texture the player draws into, so a new video frame appears without
  // being assigned again.
  EXPECT_EQ(shown->texture, previewer->renderTexture);

  // The screen red while recording.
  screen.Paint([](int, int, uint8_t rgb[3]) {
    rgb[0] = 220;
    rgb[1] = 10;
    rgb[2] = 10;
  });
  // Recording begins one second into the press, so 1.5 s of holding leaves about half a second of
  // video.
  Hold(1.5);
  ASSERT_EQ(finished, 1);
  previewer->ShowThumbnail();
  tw.Step(2);
  EXPECT_TRUE(Logged("Setting thumbnail..."));
  EXPECT_TRUE(picture->activeSelf());
  auto* player = previewer->videoPlayer();
  // Prepared but not playing: the thumbnail is a frame of a video that is standing still.
  ASSERT_TRUE(player && player->isPrepared());
  EXPECT_FALSE(player->isPlaying());
  // The middle of the 48 by 64 picture. The limits of 180 and 60 sit well away from the painted
  // 220 and 10, because video compression shifts colours.
  const engine::Color32 centre = previewer->renderTexture->GetPixel(24, 32);
  EXPECT_GT(centre.r, 180);
  EXPECT_LT(centre.g, 60);

  previewer->Play();
  EXPECT_TRUE(player->isPlaying());
  // One second is longer than the half-second video, so playback passes the end, stops and returns
  // to time 0.
  tw.StepFor(1.0);
  EXPECT_FALSE(player->isPlaying());  // the end stops it
  EXPECT_EQ(player->time(), 0);
}

}  // namespace
