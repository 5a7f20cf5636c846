/*
 * Composes a "mailto:" address and passes it to the platform's URL opener. The SendEmail with one
 * argument takes recipient and subject from the component's fields and forwards to the static one,
 * which escapes subject and body.
 */
#include "app/engagement/links/send_mail_cross_platform.h"

#include "platform/engine/component_registry.h"
#include "platform/open_url.h"

namespace TesmarGroup::Utiles {

std::string SendMailCrossPlatform::EscapeURL(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // An escaped byte takes three characters, so this is the longest possible result and the string
  // never reallocates while it is filled.
  out.reserve(text.size() * 3);
  // Bytes are read unsigned so that `c >> 4` stays within 0 to 15 for non-ASCII text; "é" in UTF-8
  // is C3 A9 and becomes "%C3%A9".
  for (unsigned char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '*';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out += "%20";  // form data writes "+", which mail clients read literally
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

void SendMailCrossPlatform::SendEmail(const std::string& email, const std::string& subject, const std::string& body) {
  // The recipient is inserted as it is, so it must already be valid in such an address.
  links::UrlOpener::Get().OpenURL("mailto:" + email + "?subject=" + EscapeURL(subject) + "&body=" + EscapeURL(body));
}

void SendMailCrossPlatform::SendEmail(const std::string& body) { SendEmail(supportEmail, subjectEmail, body); }

void SendMailCrossPlatform::TestSending() { SendEmail("Text sample"); }

}  // namespace TesmarGroup::Utiles

namespace {
using TesmarGroup::Utiles::SendMailCrossPlatform;
const engine::ComponentType& kSendMail =
    engine::RegisterComponent<SendMailCrossPlatform>("TesmarGroup.Utiles.SendMailCrossPlatform")
        .Field("supportEmail", &SendMailCrossPlatform::supportEmail)
        .Field("subjectEmail", &SendMailCrossPlatform::subjectEmail)
        .Operation("SendEmail",
                   static_cast<void (SendMailCrossPlatform::*)(const std::string&)>(&SendMailCrossPlatform::SendEmail))
        .Operation("TestSending", &SendMailCrossPlatform::TestSending);
}  // namespace
