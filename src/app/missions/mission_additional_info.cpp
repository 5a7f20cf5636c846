/*
 * Fills the mission popups and carries out their buttons. SetupData takes the mission and its
 * count of completed states either from Pin or from the process-wide data and the stored progress,
 * then shows the state in play or announces the one just finished. GoToMission and Share read data
 * later, which is why SetupData writes a pinned mission back into it. SharedPicture turns the
 * sharing sprite, or failing that a screenshot, into a file for Share.
 */
#include "app/missions/mission_additional_info.h"

#include <filesystem>
#include <fstream>

#include "app/missions/mission_controller.h"
#include "platform/capture.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/ui_views.h"

namespace {

void SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
  if (label) label->text = text;
}

}  // namespace

// Only stores the pair, so it has to run before the SetupData call that should show it. While a
// mission is pinned, SetupData consults neither data nor the stored progress.
void MissionAdditionalInfo::Pin(std::shared_ptr<const MissionData> mission, int state) {
  _pinned = std::move(mission);
  _pinnedState = state;
}

void MissionAdditionalInfo::SetupData() {
  std::shared_ptr<const MissionData> mission = _pinned ? _pinned : *data;
  if (!mission) return;
  if (missionImg) missionImg->sprite = mission->missionPreviewSprite;
  // c counts completed states, so it is also the index of the state in play: with c = 1 of 3,
  // missionStates[1] is next.
  const int c = _pinned ? _pinnedState : MissionController::CompletedStates(*mission);
  if (_pinned) data = _pinned;  // the detail actions (share, play) act on the mission shown
  currentMissionState = c;
  const int k = mission->stateCount();
  // A completed mission has no state at index c, so even the detail popup falls through to the win
  // text below.
  if (c < k && !missionWin) {
    const MissionState& state = mission->missionStates[c];
    SetText(missionName, state.nameOfMission);
    SetText(missionDescription, state.missionDescription);
    SetText(awardStars, "+" + std::to_string(state.stars));
    return;
  }
  // Right after an advance c >= 1; a mission without states has no title to show.
  if (k == 0 || c == 0) return;
  // Index of the state just finished. With three states, c = 1 gives 0 and c = 3 gives 2.
  const int shown = c < k ? c - 1 : k - 1;
  SetText(missionName, WinText(mission->missionStates[shown].nameOfMission));
  missionWon.Invoke();
}

void MissionAdditionalInfo::GoToMission() {
  std::shared_ptr<const MissionData> mission = *data;
  if (mission && !mission->goToMissionEvent.empty()) ui::GameEvents::Send(mission->goToMissionEvent);
}

std::string MissionAdditionalInfo::ShareText(const MissionData& mission) {
  return "Ура! Я выполнил миссию \"" + mission.ruNameOfMission + "\" в приложении \"Лумирель\"!";
}

void MissionAdditionalInfo::Share() {
  std::shared_ptr<const MissionData> mission = *data;
  if (!mission) return;
  capture::FileResult file = SharedPicture();
  if (!file.ok()) {
    engine::Debug::LogError("Mission picture not shared: " + file.error);
    return;
  }
  engine::Debug::Log("Share: " + ShareText(*mission));
  if (!capture::MediaShare::Get().ShareFile(file.path, ShareText(*mission)))
    engine::Debug::LogError("The share sheet did not open");
}

capture::FileResult MissionAdditionalInfo::SharedPicture() const {
  engine::SpritePtr picture = sharingImg ? sharingImg->sprite : nullptr;
  // A picture known only by name has no pixels here: the popup as it is drawn stands in for it.
  const engine::TexturePtr pixels = picture ? picture->pixels() : nullptr;
  if (!pixels) return capture::ScreenCapture::Get().CaptureScreenshot(ShareFileName);
  const engine::Texture2D& texture = *pixels;
  // RGB only: alpha is dropped and each pixel becomes three bytes, so a 2 by 2 texture gives 12.
  capture::RgbImage image{texture.width(), texture.height(), {}};
  image.pixels.reserve(texture.GetPixels32().size() * 3);
  for (const engine::Color32& c : texture.GetPixels32()) image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b});
  const std::vector<uint8_t> png = capture::ScreenCapture::Get().EncodeToPNG(image);
  if (png.empty()) return {{}, "PNG encoding failed"};
  const std::filesystem::path path = std::filesystem::path(engine::Application::persistentDataPath()) / ShareFileName;
  // Written beside the target and renamed over it, so a failed write leaves an earlier Image.png
  // as it was.
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A failed open, write or flush leaves the stream in a failed state, so this one check covers
    // all three. The enclosing block closes the file before the rename.
    if (!out.flush()) return {{}, "cannot write " + temporary.string()};
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) return {{}, "cannot replace " + path.string() + ": " + ec.message()};
  return {path.string(), {}};
}

namespace {

const engine::ComponentType& kMissionAdditionalInfo =
    engine::RegisterComponent<MissionAdditionalInfo>("MissionAdditionalInfo")
        .Field("missionWin", &MissionAdditionalInfo::missionWin)
        .Field("missionImg", &MissionAdditionalInfo::missionImg)
        .Field("sharingImg", &MissionAdditionalInfo::sharingImg)
        .Field("missionName", &MissionAdditionalInfo::missionName)
        .Field("missionDescription", &MissionAdditionalInfo::missionDescription)
        .Field("awardStars", &MissionAdditionalInfo::awardStars)
        .Field("missionWon", &MissionAdditionalInfo::missionWon)
        .Operation("SetupData", &MissionAdditionalInfo::SetupData)
        .Operation("GoToMission", &MissionAdditionalInfo::GoToMission)
        .Operation("Share", &MissionAdditionalInfo::Share);

}  // namespace
