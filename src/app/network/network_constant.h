#pragma once
// The server's address, the application's OAuth client credentials, the request time-out
// and the server paths the whole application uses.
#include <string>

#include "platform/build_settings.h"
#include "platform/engine/process_state.h"

namespace TesmarGroup::Network {

class NetworkConstant {
 public:
  NetworkConstant() = delete;

  static constexpr const char* PROTOCOL = "https://";
  static inline engine::Static<std::string> DOMEN;
  static inline engine::Static<std::string> CLIENT_ID{"qpulbr_dcczbk"};
  static inline engine::Static<std::string> CLIENT_SECRET;
  // Milliseconds. The engine transport counts whole seconds, so it uses RESPONSE_TIME / 1000.
  static inline engine::Static<int> RESPONSE_TIME{10000};
  static inline engine::Static<std::string> CONTENT_BASE_URL;

  static std::string BASE_URL() { return std::string(PROTOCOL) + DOMEN; }
  static std::string ASSETBUNDLE_URL() { return CONTENT_BASE_URL + "/vessa/MobileApp/Bundles/"; }

  static constexpr const char* GLOBAL_SETTINGS_URL = "/api/settings";
  static constexpr const char* ENDPOINT_AUTH = "/oauth/token";
  static constexpr const char* ENDPOINT_CREATE_USER = "/api/users";
  static constexpr const char* ENDPOINT_UPDATE_USER = "/api/users";
  static constexpr const char* ENDPOINT_CURRENT_USER = "/api/users/current";
  static constexpr const char* ENDPOINT_LEVELS = "/api/users/levels";
  static constexpr const char* ENDPOINT_MISSION = "/api/users/levels";
  static constexpr const char* ENDPOINT_SUBJECTS = "/api/subjects/";
  static constexpr const char* ENDPOINT_RESTORE_USER = "/api/users/restore";
  static constexpr const char* ENDPOINT_APPROVE_EMAIL = "/api/users/approveemail";
  static constexpr const char* ENDPOINT_GAMES = "/api/games";
  static constexpr const char* ENDPOINT_DEVICES = "/api/devices/";
  static constexpr const char* ACTION_FAVORITE = "/actions/favorite";
  static constexpr const char* ACTION_UNFAVORITE = "/actions/unfavorite";
  static constexpr const char* ACTION_BUYED = "/actions/buy";

  // Takes the build settings and registers the client secret with the log's redactor.
  static void Init(const platform::BuildSettings& config);
  // Replaces the client secret, keeping it out of every log line.
  static void SetClientSecret(std::string secret);
};

}  // namespace TesmarGroup::Network
