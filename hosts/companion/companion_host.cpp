#include "hosts/companion/companion_host.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

#include "TesmarGroup.Console/console_creator.h"
#include "app/account/admin_panel.h"
#include "app/account/screens/registrate.h"
#include "app/network/internet_connection.h"
#include "app/network/network_constant.h"
#include "app/network/player_prefs_encrypter.h"
#include "hosts/companion/default_placement.h"
#include "hosts/companion/host_camera.h"
#include "hosts/companion/input_commands.h"
#include "hosts/companion/interactive_session.h"
#include "hosts/companion/scenario.h"
#include "hosts/companion/screen_dump.h"
#include "hosts/companion/trace.h"
#include "platform/android.h"
#include "platform/capture.h"
#include "platform/engine.h"
#include "platform/engine/calendar.h"
#include "platform/engine/random.h"
#include "platform/image_tracking.h"
#include "platform/open_url.h"
#include "platform/push_analytics.h"
#include "platform/screen_rects.h"
#include "platform/ui_views.h"
#include "runtime/audio/audio_system.h"
#include "runtime/audio/headless_audio_output.h"
#include "runtime/capture/microphone.h"
#include "runtime/capture/mp4_player.h"
#include "runtime/capture/mp4_recorder.h"
#include "runtime/config/config.h"
#include "runtime/content/content_archive.h"
#include "runtime/content/content_loader.h"
#include "runtime/content/content_settings.h"
#include "runtime/core/clocks.h"
#include "runtime/core/world.h"
#include "runtime/devices/folder_lock.h"
#include "runtime/devices/headless_haptics.h"
#include "runtime/devices/headless_media_share.h"
#include "runtime/devices/recording_analytics.h"
#include "runtime/devices/recording_url_opener.h"
#include "runtime/devices/simulated_android.h"
#include "runtime/devices/simulated_image_tracking.h"
#include "runtime/devices/simulated_push_messaging.h"
#include "runtime/devices/tween_engine.h"
#include "runtime/input/input_source.h"
#include "runtime/layout/screen_size.h"
#include "runtime/log/log_setup.h"
#include "runtime/prefs/opening_store.h"
#include "runtime/prefs/sqlite_store.h"
#include "runtime/render/font_locator.h"
#include "runtime/render/offscreen_renderer.h"
#include "runtime/render/rendered_screen.h"
#include "runtime/web/tls_warm_up.h"
#include "runtime/web/web_transport.h"

namespace companion {

namespace fs = std::filesystem;

namespace {

// The packaged scene the application starts in.
constexpr const char* kFirstScene = "Loading";

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

engine::GameObject* FindObject(engine::World& world, const std::string& path) {
  for (engine::Scene* scene : world.loadedScenes())
    if (auto* go = scene->Find(path)) return go;
  return world.dontDestroyScene().Find(path);
}

// The device permissions behind a scenario's permission name.
std::vector<const char*> PermissionsNamed(const std::string& name) {
  if (name == "camera") return {android::Permission::Camera};
  if (name == "microphone") return {android::Permission::RecordAudio};
  if (name == "storage") return {android::Permission::ReadExternalStorage, android::Permission::WriteExternalStorage};
  return {};
}

// Granted: as if allowed in the settings, and allowed again when asked. Denied: taken back,
// and refused when asked.
void SetPermission(runtime::SimulatedAndroid& device, const std::string& name, bool grant) {
  for (const char* p : PermissionsNamed(name)) {
    if (grant) {
      device.Grant(p);
      device.SetAnswer(p, android::PermissionAnswer::Granted);
    } else {
      device.Revoke(p);
      device.SetAnswer(p, android::PermissionAnswer::Denied);
    }
  }
}

// The acting commands, against the running world.
class Actions {
 public:
  Actions(engine::World& world, runtime::SimulatedImageTracking& tracking, runtime::SimulatedAndroid& device,
          runtime::InputSource& input, Trace& trace)
      : _world(world), _tracking(tracking), _device(device), _input(input), _trace(trace) {}

  std::string operator()(const Command& c) {
    using engine::Application;
    if (c.verb == "event") {
      ui::GameEvents::Send(c.args[0]);
    } else if (c.verb == "press") {
      auto* go = FindObject(_world, c.args[0]);
      if (!go) return "no object at this path";
      if (!Shown(go)) return "the object is not shown";
      if (auto* b = go->GetComponent<engine::Button>()) {
        if (!b->Click()) return "the button cannot be pressed now";
      } else if (auto* t = go->GetComponent<engine::Toggle>()) {
        if (!t->Click()) return "the toggle cannot be pressed now";
      } else {
        return "no button at this path";
      }
    } else if (c.verb == "type") {
      auto* go = FindObject(_world, c.args[0]);
      if (!go) return "no object at this path";
      auto* field = go->GetComponent<engine::InputField>();
      if (!field) return "no input field at this path";
      if (!Shown(go) || !field->interactable) return "the input field is not shown";
      field->SetTextWithEvent(c.args[1]);
    } else if (c.verb == "back") {
      ui::Input::BackButton();
    } else if (c.verb == "popup") {
      ui::UIPopup* top = ui::Input::topmostPopup();
      if (!top) return "no popup is shown";
      top->Hide();
    } else if (c.verb == "offline") {
      Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    } else if (c.verb == "online") {
      Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    } else if (c.verb == "date") {
      engine::Calendar::SetToday(*engine::Date::Parse(c.args[0]));
    } else if (c.verb == "scan") {
      _tracking.Found(c.args[0]);
    } else if (c.verb == "lose") {
      _tracking.Lost(c.args[0]);
    } else if (c.verb == "permission") {
      SetPermission(_device, c.args[0], c.args[1] == "grant");
    } else if (IsInputCommand(c.verb)) {
      engine::GameObject* target = nullptr;
      if (NamesControl(c.verb)) {
        target = FindObject(_world, c.args[0]);
        if (!target) return "no object at this path";
        if (!Shown(target)) return "the object is not shown";
        // A view shown since the last frame drawn has its rects from now on, as a window gives them.
        PlaceUnplacedControls();
      }
      return PlayInputCommand(c, target, _input);
    } else if (c.verb == "dump") {
      // Rects as a window would draw them now.
      PlaceUnplacedControls();
      ui::LayoutNow();
      _trace.Write("screen", DumpScreen(_world, engine::Screen::width(), engine::Screen::height()));
    } else if (c.verb == "screenshot") {
      return Screenshot(c.args[0]);
    } else if (c.verb == "quit") {
      Application::Quit();
    } else {
      return "unknown command";
    }
    return {};
  }

 private:
  // What the user sees now, drawn offscreen at the screen's size as a window draws it.
  std::string Screenshot(const std::string& file) {
    try {
      const int w = engine::Screen::width(), h = engine::Screen::height();
      if (!_offscreen || _offscreen->width() != w || _offscreen->height() != h)
        _offscreen = std::make_unique<runtime::OffscreenRenderer>(w, h, runtime::FindCyrillicFont());
      PlaceUnplacedControls();
      _offscreen->DrawFrame();
      runtime::SavePng(_offscreen->pixels(), file);
    } catch (const std::exception& e) { return e.what(); }
    engine::Debug::Log("Screenshot written to " + file);
    return {};
  }

  std::unique_ptr<runtime::OffscreenRenderer> _offscreen;
  engine::World& _world;
  runtime::SimulatedImageTracking& _tracking;
  runtime::SimulatedAndroid& _device;
  runtime::InputSource& _input;
  Trace& _trace;
};

}  // namespace

std::string DefaultDataDir() {
  std::string base = Env("XDG_DATA_HOME");
  if (base.empty()) {
    const std::string home = Env("HOME");
    base = (fs::path(home.empty() ? "." : home) / ".local/share").string();
  }
  return (fs::path(base) / "companion").string();
}

bool ParseScreenSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto number = [](const std::string& s, int& out) {
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(s);
    return out >= 1 && out <= 16384;
  };
  int w = 0, h = 0;
  if (!number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

void ApplyEnvironment(HostOptions& o) {
  if (o.configFile.empty()) o.configFile = Env("COMPANION_CONFIG");
  if (o.dataDir.empty()) o.dataDir = Env("COMPANION_DATA_DIR");
  if (o.traceTarget.empty()) o.traceTarget = Env("COMPANION_TRACE");
  if (o.scriptFile.empty()) o.scriptFile = Env("COMPANION_SCRIPT");
  if (o.contentDir.empty()) o.contentDir = Env("COMPANION_CONTENT_DIR");
  if (o.audioOut.empty()) o.audioOut = Env("COMPANION_AUDIO_OUT");
}

int RunCompanion(const HostOptions& options, std::ostream& out, std::ostream& err, FrontEnd* frontEnd) {
  // Build settings.
  runtime::Config config;
  try {
    config = runtime::LoadConfig(options.configFile);
  } catch (const std::exception& e) {
    err << "companion: " << e.what() << "\n";
    return 2;
  }
  if (!options.dataDir.empty()) config.data_dir = options.dataDir;
  if (config.data_dir.empty()) config.data_dir = DefaultDataDir();
  if (auto problems = runtime::ValidateConfig(config); !problems.empty()) {
    for (auto& p : problems) err << "companion: " << p << "\n";
    return 2;
  }
  // The TLS library's first-use costs then overlap the rest of the local start. Not earlier:
  // checking the CA file above takes the same library locks.
  const auto tlsWarmUp = runtime::web::TlsWarmUp::Once({});
  if (!(options.fps >= 0) || !std::isfinite(options.fps)) {
    err << "companion: --fps must be a number of frames per second, 0 or more\n";
    return 2;
  }
  if (!options.contentDir.empty()) {
    // A folder without the popup database or the navigation would start to a dead screen.
    std::error_code ec;
    const fs::path content = options.contentDir;
    if (!fs::is_directory(content, ec)) {
      err << "companion: the content folder " << content.string() << " does not exist\n";
      return 2;
    }
    if (!fs::exists(content / "popups.json", ec) && !fs::exists(content / "navigation.json", ec)) {
      err << "companion: the content folder " << content.string() << " holds neither popups.json nor navigation.json\n";
      return 2;
    }
  }

  if (options.screenWidth < 1 || options.screenHeight < 1) {
    err << "companion: the screen needs a positive width and height\n";
    return 2;
  }
  // A window is the interaction of its own: the terminal session runs only without one.
  const bool interactive = options.scriptFile.empty() && !frontEnd;
  const bool scripted = !options.scriptFile.empty();
  std::vector<Command> script;
  if (scripted) {
    std::ifstream in(options.scriptFile);
    if (!in) {
      err << "companion: cannot read the scenario " << options.scriptFile << "\n";
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    ParseResult parsed = ParseScenario(text.str());
    if (!parsed.errors.empty()) {
      for (auto& e : parsed.errors) err << options.scriptFile << ": " << e << "\n";
      return 2;
    }
    script = std::move(parsed.commands);
  }

  const fs::path data = config.data_dir;
  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec) {
    err << "companion: cannot make the data folder " << data << ": " << ec.message() << "\n";
    return 2;
  }
  // Held until the run ends: a second instance on this folder stops here.
  runtime::FolderLock folderLock;
  if (const auto problem = folderLock.Take(data, "companion"); !problem.empty()) {
    err << "companion: " << problem << "\n";
    return 2;
  }
  std::unique_ptr<Trace> trace;
  try {
    trace = std::make_unique<Trace>(options.traceTarget);
  } catch (const std::exception& e) {
    err << "companion: " << e.what() << "\n";
    return 2;
  }

  // The engine owns everything of the run; its end is the whole teardown.
  std::unique_ptr<engine::IClock> clock;
  if (options.seed)
    clock = std::make_unique<runtime::FixedStepClock>(options.fps, options.fps > 0);
  else
    clock = std::make_unique<runtime::RealClock>(options.fps);
  engine::World world(std::move(clock));
  if (options.seed) engine::Random::InitState(*options.seed);
  runtime::SetScreenSize(options.screenWidth, options.screenHeight);
  runtime::RegisterConfigSecrets(config);
  engine::Application::SetPersistentDataPath(data.string());
  engine::Application::SetVersion(config.app_version);
  engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  try {
    runtime::ConfigureLog({.console = options.logToConsole, .file = runtime::DefaultLogFile(data)});
  } catch (const std::exception& e) {
    err << "companion: " << e.what() << "\n";
    return 2;
  }
  // The stored settings open on a worker while the services and the packaged content load: on
  // a first start, creating the database waits for the disk. Anything that reads or writes a
  // setting meanwhile waits for the opening instead of reaching a store in memory.
  std::shared_future<std::shared_ptr<engine::IPlayerPrefsStore>> prefsOpening =
      std::async(std::launch::async, [file = runtime::SqlitePlayerPrefsStore::DefaultFile(data)] {
        return std::shared_ptr<engine::IPlayerPrefsStore>(std::make_shared<runtime::SqlitePlayerPrefsStore>(file));
      }).share();
  engine::PlayerPrefs::SetStore(std::make_shared<runtime::OpeningPlayerPrefsStore>(prefsOpening));

  int exitCode = 0;
  {
    runtime::WebTransport transport({.caFile = config.ca_file});
    runtime::WebTransport::SetCurrent(&transport);
    world.AddPump([&] { transport.Pump(); });

    runtime::RecordingAnalytics analyticsService;
    runtime::SimulatedPushMessaging pushService;
    runtime::SimulatedAndroid androidService(world);
    runtime::SimulatedImageTracking trackingService(world);
    runtime::HeadlessHaptics hapticsService;
    // Fades and slides (the player's volume, its panels) advance with the frames.
    runtime::TweenEngine tweenService(world);
    runtime::RecordingUrlOpener urlOpener;
    // A headless device has said yes to everything the application asks for; the scenario's
    // permission command changes that.
    for (const char* name : {"camera", "microphone", "storage"}) SetPermission(androidService, name, true);
    for (const char* p : {android::Permission::ReadPhoneState}) androidService.Grant(p);
    std::unique_ptr<HostCamera> camera;
    if (!options.camera.empty()) {
      std::string why;
      camera = HostCamera::Open(options.camera, world, trackingService, why);
      if (!camera) {
        err << "companion: cannot open the camera " << options.camera << ": " << why << "\n";
        exitCode = 2;
      }
    }
    // Each service takes itself away when it goes.
    analytics::Analytics::Set(&analyticsService);
    push::PushMessaging::Set(&pushService);
    android::AndroidServices::Set(&androidService);
    tracking::ImageTracking::Set(&trackingService);
    runtime::SetBundleReader(runtime::ReadArchiveBundle);  // asset bundles are content archives
    capture::Haptics::Set(&hapticsService);
    tween::Tweening::Set(&tweenService);
    links::UrlOpener::Set(&urlOpener);

    // Captures: the screen as the renderer draws it, videos of those frames with the
    // microphone's sound, the gallery and the share sheet in the data folder.
    runtime::RenderedScreen screenService(PlaceUnplacedControls);
    runtime::HeadlessMicrophone microphone;
    runtime::Mp4Recorder recorderService(world);
    recorderService.SetMicrophone(&microphone);
    recorderService.SetFrameSupplier([&screenService](runtime::FrameView& frame) {
      const runtime::PixelView* drawn = screenService.DrawnFrame();
      if (!drawn || drawn->pitch != drawn->width * 4) return false;
      frame = {drawn->pixels, drawn->width, drawn->height, runtime::PixelLayout::Bgra, false};
      return true;
    });
    runtime::HeadlessMediaShare shareService;
    runtime::Mp4Playback playbackService(world);
    capture::ScreenCapture::Set(&screenService);
    capture::VideoRecorder::Set(&recorderService);
    capture::MediaShare::Set(&shareService);
    capture::VideoPlayback::Set(&playbackService);

    TesmarGroup::Network::NetworkConstant::Init(config);
    TesmarGroup::Utiles::PlayerPrefsEncrypter::Init(config);
    Registrate::ConfigureDemo(config);
    AdminPanel::Init(config);
    runtime::ConfigureContent({.contentBaseUrl = config.content_base_url, .cacheFolder = {}});

    const std::string contentDir =
        options.contentDir.empty() ? std::string(COMPANION_SOURCE_DIR "/content") : options.contentDir;
    const json::Status loaded = runtime::LoadPackagedContent(contentDir);
    if (!loaded) {
      err << "companion: cannot read the design-time content: " << loaded.Error() << "\n";
      exitCode = 2;
    }
    trace->Attach(world, analyticsService);
    trace->AttachHaptics(hapticsService);
    trace->AttachUrlOpener(urlOpener);
    // The testers' tools exist only in their builds; the console captures from here on.
    if (options.testers && exitCode == 0) TesmarGroup::Console::ConsoleCreator::Initialize();
    trace->AttachMediaShare(shareService);

    // Sound for the whole run: mixed by the frame clock into a headless output, so positions
    // advance as on a device; what was heard is kept only when it is to be written out.
    auto* audioObject = engine::GameObject::Create("AudioSystem");
    engine::DontDestroyOnLoad(audioObject);
    auto* audioSystem = audioObject->AddComponent<runtime::AudioSystem>();
    auto headlessAudio = std::make_unique<runtime::HeadlessAudioOutput>(44100, !options.audioOut.empty());
    const runtime::HeadlessAudioOutput* audioOutput = headlessAudio.get();
    audioSystem->SetOutput(std::move(headlessAudio));
    trace->AttachAudio(*audioSystem);

    // The connectivity service's start-up hook, then the loading scene.
    TesmarGroup::Utiles::InternetConnection::Init();

    runtime::InputSource input(world);
    Actions actions(world, trackingService, androidService, input, *trace);
    ScenarioRunner runner(*trace, std::ref(actions), [] { return engine::Time::realtimeSinceStartup(); });
    runner.textShown = [&world](const std::string& text) { return ScreenShowsText(world, text); };
    std::unique_ptr<InteractiveSession> session;
    if (interactive) {
      runner.stopOnFailure = false;
      session = std::make_unique<InteractiveSession>(out, data);
      runner.onFailure = [&](const std::string& why) { session->Note("! " + why); };
    } else {
      runner.Add(std::move(script));
    }
    if (frontEnd && !scripted) {
      // Commands typed into a window's overlay: a failing one is said, the run goes on.
      runner.stopOnFailure = false;
      runner.onFailure = [](const std::string& why) { engine::Debug::LogWarning("Command failed: " + why); };
    }
    HostContext context{world, input, *trace, runner, options, audioSystem, &urlOpener};
    if (frontEnd && exitCode == 0) {
      if (std::string error = frontEnd->Start(context); !error.empty()) {
        err << "companion: " << error << "\n";
        exitCode = 2;
      }
    }

    // The store may still be opening when the first frame starts (a new database waits for the
    // disk several times); the frames take it over as soon as it is open. One that cannot open
    // ends the run with its one line, as a start with a broken store always has.
    std::string storeFailure;
    bool storeOpen = false;
    auto takeOverStore = [&] {
      if (storeOpen || prefsOpening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
      try {
        engine::PlayerPrefs::SetStore(prefsOpening.get());
        storeOpen = true;
      } catch (const std::exception& e) {  // names the file and the reason (a full disk, not a database)
        storeFailure = e.what();
      }
      return storeOpen;
    };
    if (exitCode == 0) {
      // The commands before the first wait or until act before the first frame.
      runner.Advance();
      if (takeOverStore()) engine::SceneManager::LoadScene(kFirstScene);
      world.Run([&] {
        if (!takeOverStore()) return false;
        if (interactive) {
          session->Frame(runner);
          runner.Advance();
          if (session->closed() && !runner.pending()) engine::Application::Quit();
          return true;
        }
        if (frontEnd && !frontEnd->Frame()) {
          engine::Application::Quit();  // closing the window ends the run as a quit does
          return true;
        }
        if (!runner.Advance()) return false;
        return !scripted || runner.pending();
      });
      if (!storeFailure.empty()) {
        err << "companion: " << storeFailure << "\n";
        exitCode = 2;
      } else {
        // A quit before the last line leaves the rest unrun: the scenario did not reach its end.
        if (scripted) runner.Abandon("the application quit before this command");
        if (runner.failed()) {
          err << "companion: " << options.scriptFile << ": " << runner.failure() << "\n";
          exitCode = 1;
        }
        // A scenario that ended without quitting still runs the quit hooks.
        world.RunQuit();
        if (std::string why; !options.audioOut.empty() && !audioOutput->WriteWav(options.audioOut, why)) {
          err << "companion: cannot write the audio to " << options.audioOut << ": " << why << "\n";
          if (exitCode == 0) exitCode = 2;
        }
      }
      if (frontEnd) frontEnd->Stop();
    }

    trace->Detach();
  }
  // No Save here: every change is already committed, and the store checkpoints its log as it
  // closes; a Save just before would wait for the disk twice more on the way out.
  runtime::FlushLog();
  return exitCode;
}

}  // namespace companion
