#pragma once
// The build settings the application reads: where the server and the content storage are,
// the OAuth client credentials, the key material of the encrypted stored settings, and the
// administrator and demo accounts. The host fills them from its configuration; no secret has
// a value in code.
#include <string>

namespace platform {

struct BuildSettings {
  std::string api_host;          // host (and port) of the API server, without a scheme
  std::string content_base_url;  // content storage, e.g. "https://storage.example"
  std::string client_id = "qpulbr_dcczbk";
  std::string client_secret;
  std::string pass_phrase;  // of the encrypted stored settings
  std::string salt_text;
  std::string init_vector;
  std::string admin_username;
  std::string admin_password;
  std::string demo_email_domain;
  std::string demo_password;
};

}  // namespace platform
