#pragma once
// A new e-mail to support: "mailto:" with the recipient and the escaped subject and body.
#include <string>

#include "platform/engine/component.h"

namespace TesmarGroup::Utiles {

class SendMailCrossPlatform : public engine::Component {
 public:
  std::string supportEmail;  // design time: the support address
  std::string subjectEmail;

  void SendEmail(const std::string& body);
  void TestSending();
  static void SendEmail(const std::string& supportEmail, const std::string& subject, const std::string& body);
  // Percent-encoded UTF-8 as web forms encode it, with "%20" for each blank (never "+").
  static std::string EscapeURL(const std::string& text);
};

}  // namespace TesmarGroup::Utiles
