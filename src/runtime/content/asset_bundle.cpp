/*
 * Holds a bundle's scenes and named assets and opens bundle files through an installed reader.
 * OpenBundleFile needs SetBundleReader to have run; it checks the listed scenes, registers the
 * scenes the bundle brings and wraps the asset builders in templates. The resulting AssetBundle
 * answers lookups until Unload, after which it reports nothing. Hash128 is converted to and from
 * its 32-digit text here too.
 */
#include <stdexcept>

#include "platform/asset_bundles.h"
#include "platform/engine/process_state.h"
#include "platform/engine/scene.h"
#include "runtime/content/asset_bundle_reader.h"

namespace engine {

namespace {
// Accepts both cases; -1 marks a character that is not a hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The coroutine holds its own share of the state, so it can finish even if the request has been
// dropped.
Task<void> FinishNextFrame(std::shared_ptr<AssetBundleRequest::State> state) {
  co_await NextFrame();
  state->done = true;
}
}  // namespace

std::optional<Hash128> Hash128::Parse(std::string_view text) {
  if (text.size() != 32) return std::nullopt;
  Hash128 hash;
  for (size_t i = 0; i < 32; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return std::nullopt;
    uint64_t& half = i < 16 ? hash.high : hash.low;
    // Each digit shifts the half by 4 bits, so 16 digits fill 64 bits: the first 16 go to the high
    // half, the rest to the low one. For example, 1 then f gives 0x1f.
    half = (half << 4) | static_cast<uint64_t>(digit);
  }
  return hash;
}

std::string Hash128::ToString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(32, '0');
  for (int i = 0; i < 16; ++i) {
    // Digits are written from the lowest up: i = 0 fills positions 15 and 31. The output is lower
    // case, even for a hash parsed from capitals.
    out[15 - i] = kDigits[(high >> (4 * i)) & 0xf];
    out[31 - i] = kDigits[(low >> (4 * i)) & 0xf];
  }
  return out;
}

AssetBundle::AssetBundle(std::string name, std::vector<std::string> scenePaths,
                         std::vector<std::pair<std::string, TemplatePtr>> assets)
    : _name(std::move(name)), _scenePaths(std::move(scenePaths)), _assets(std::move(assets)) {}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
  return _loaded ? _scenePaths : std::vector<std::string>{};
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  if (!_loaded) return names;
  for (auto& [name, asset] : _assets) names.push_back(name);
  return names;
}

// The first entry with the exact name wins; an unknown name or an unloaded bundle gives null.
TemplatePtr AssetBundle::LoadAsset(const std::string& name) const {
  if (!_loaded) return nullptr;
  for (auto& [assetName, asset] : _assets)
    if (assetName == name) return asset;
  return nullptr;
}

AssetBundleRequest AssetBundle::LoadAssetAsync(const std::string& name) const {
  auto state = std::make_shared<AssetBundleRequest::State>();
  // The lookup happens at once and only the done flag waits for the next frame. A later Unload
  // therefore does not change the result, and a missing asset also completes, with null.
  state->asset = LoadAsset(name);
  FinishNextFrame(state).Forget("load bundle asset");
  return AssetBundleRequest(state);
}

// Lookups stop in either case; the flag only decides whether the bundle also lets go of its
// templates.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  _loaded = false;
  if (unloadAllLoadedObjects) _assets.clear();
}

}  // namespace engine

namespace runtime {

namespace {
struct ReaderState {
  BundleReader reader;
};
ReaderState& R() { return engine::ProcessState::Of<ReaderState>(); }
std::string SceneNameOf(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  // The dot must not come first: a/Main.scene becomes Main, while .scene stays whole. A path
  // without a slash is used from its start.
  if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}
}  // namespace

void SetBundleReader(BundleReader reader) { R().reader = std::move(reader); }
const BundleReader& bundleReader() { return R().reader; }

engine::AssetBundlePtr OpenBundleFile(const std::string& path, const std::string& url, const std::string& name) {
  if (!R().reader) throw std::runtime_error("No bundle reader is installed to open " + url);
  BundleFileContents contents = R().reader(path, url);
  // A listed scene may also be one the SceneManager already knows. This check runs before any
  // registration, so a refused bundle leaves no scenes behind.
  for (auto& scenePath : contents.scenePaths)
    if (!contents.scenes.count(SceneNameOf(scenePath)) && !engine::SceneManager::HasScene(SceneNameOf(scenePath)))
      throw std::runtime_error("The bundle " + url + " lists the scene " + scenePath + " without holding it");
  for (auto& [sceneName, builder] : contents.scenes) engine::SceneManager::RegisterScene(sceneName, builder);
  std::vector<std::pair<std::string, engine::TemplatePtr>> assets;
  // The builders are moved into the templates, so the reader's contents are used up here.
  for (auto& [assetName, builder] : contents.assets)
    assets.emplace_back(assetName, std::make_shared<const engine::Template>(assetName, std::move(builder)));
  return std::make_shared<engine::AssetBundle>(name, std::move(contents.scenePaths), std::move(assets));
}

}  // namespace runtime
