// A short, real run of the engine runtime: a scene at 60 frames per second, a routine that
// waits and downloads a file through the pumped web transport, a stored counter that
// survives runs, and a clean quit. Everything it prints is measured.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/web.h"
#include "runtime/core/clocks.h"
#include "runtime/core/world.h"
#include "runtime/log/log_setup.h"
#include "runtime/prefs/sqlite_store.h"
#include "runtime/web/web_transport.h"

using namespace engine;

namespace {

// Counts its own Update calls and prints the total once at least a second of real time has gone
// by. Each window starts when the last one was printed, so a late frame lengthens its window and
// the overshoot isn't carried over.
class FrameRate : public Component {
 public:
  void Update() override {
    ++_frames;
    if (Time::realtimeSinceStartup() - _since >= 1.0) {
      std::printf("frame %lld: %d frames in the last second\n", static_cast<long long>(Time::frameCount()), _frames);
      _frames = 0;
      _since = Time::realtimeSinceStartup();
    }
  }

 private:
  int _frames = 0;
  double _since = 0;
};

// Runs the demo's script as one coroutine. `file` must be set between AddComponent and Start,
// because Start copies it into the routine.
class Demo : public Component {
 public:
  std::string file;
  void Start() override { StartCoroutine(Run(file), "demo"); }

 private:
  // Static and with `file` by value: the coroutine keeps its own copy across every co_await and
  // doesn't depend on the component.
  static Task<void> Run(std::string file) {
    const int runs = PlayerPrefs::GetInt("demo.runs") + 1;
    PlayerPrefs::SetInt("demo.runs", runs);
    std::printf("run number %d (stored in %s)\n", runs, Application::persistentDataPath().c_str());

    co_await WaitForSeconds(0.5);
    std::printf("0.5 s of scaled time passed at frame %lld\n", static_cast<long long>(Time::frameCount()));

    const int64_t before = Time::frameCount();
    auto request = WebRequest::Get("file://" + file);
    co_await request.SendWebRequest();
    std::printf("read %s: %zu bytes, result %s, in %lld frames\n", file.c_str(),
                request.downloadHandler()->text().size(), request.error().empty() ? "ok" : request.error().c_str(),
                static_cast<long long>(Time::frameCount() - before));

    co_await WaitForSecondsRealtime(1.5);
    std::printf("quitting at %.2f s\n", Time::realtimeSinceStartup());
    Application::Quit();
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* home = std::getenv("HOME");
  // The suffix belongs to the home path alone: an argument "/tmp/x" is used as it stands, while a
  // HOME of "/h" gives "/h/.local/share/companion-demo".
  std::filesystem::path data =
      argc > 1 ? argv[1] : std::filesystem::path(home ? home : ".") / ".local/share/companion-demo";
  // Comes before the log and the store, whose default files are derived from this directory.
  std::filesystem::create_directories(data);
  World world(std::make_unique<runtime::RealClock>(60.0));  // owns all of the run's state
  Application::SetPersistentDataPath(data.string());
  runtime::ConfigureLog({.console = true, .file = runtime::DefaultLogFile(data)});
  PlayerPrefs::SetStore(
      std::make_shared<runtime::SqlitePlayerPrefsStore>(runtime::SqlitePlayerPrefsStore::DefaultFile(data)));

  runtime::WebTransport transport;
  runtime::WebTransport::SetCurrent(&transport);
  // The pump refers to the local `transport`, which therefore has to live for as long as frames
  // are run.
  world.AddPump([&] { transport.Pump(); });

  Application::AddQuittingListener([] { Debug::Log("application quitting"); });
  SceneManager::RegisterScene("Demo", [](Scene&) {
    auto* root = GameObject::Create("Demo");
    root->AddComponent<FrameRate>();
    root->AddComponent<Demo>()->file = std::filesystem::absolute(COMPANION_SOURCE_DIR "/README.md").string();
  });
  SceneManager::LoadScene("Demo");
  // 60 * 30 is 1800 frames, 30 s at the clock's rate, while the routine's two waits add up to 2 s.
  const int64_t frames = world.Run({}, 60 * 30);
  std::printf("ran %lld frames\n", static_cast<long long>(frames));
  return 0;
}
