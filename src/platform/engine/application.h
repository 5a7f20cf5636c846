#pragma once
// Process-wide facts and notifications of the application: version text, data folder,
// network reachability (switched by hosts and tests), focus and quit.
#include <functional>
#include <string>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
 public:
  static const std::string& version();
  static void SetVersion(std::string version);

  // The product's name as the user sees it (the gallery's album of captures).
  static const std::string& productName();
  static void SetProductName(std::string name);

  // Folder for stored settings, caches and captures.
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string path);

  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability value);

  static bool isFocused();
  // Delivers OnApplicationFocus to every active component.
  static void SetFocus(bool focused);

  // Subscriptions to the quit notification; runs before the components' OnApplicationQuit.
  static int AddQuittingListener(std::function<void()> listener);
  static void RemoveQuittingListener(int id);

  // Asks the frame loop to stop after the current frame; quit hooks run once.
  static void Quit();
  static bool isQuitting();
};

}  // namespace engine
