// Mail profiles and sessions over the runtime's SMTP layer.
#include "library/mail.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "runtime/support/qvmail.h"
#include "runtime/support/settings.h"

namespace brevant::xkernel {

namespace {

// Turns a profile name into a settings prefix, reads the session's fields from those settings, and
// sends messages with them. init must succeed before newMessage does anything; each message then
// logs in to the SMTP layer and out again, while the object holds the password until
// exitMailApplication. The xm functions do the same through one shared object, and the credentials
// prompt is shared by the whole program.
CredentialsPrompt& prompt() {
  static CredentialsPrompt p;
  return p;
}

void wipe(std::string& s) {
  std::fill(s.begin(), s.end(), '\0');
  s.clear();
}

// The settings prefix of a profile; nullopt for a name that cannot be one.
std::optional<std::string> prefix(const std::string& profile) {
  std::string p;
  for (char c : profile) {
    if (c == ' ') continue;
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return std::nullopt;
    p += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Blanks are dropped, so "ven tas" gives "BREVANT_MAIL_VENTAS_", and an empty or blank name
  // means the default profile; "../x" was refused above.
  return p.empty() ? std::string("BREVANT_MAIL_") : "BREVANT_MAIL_" + p + "_";
}

std::unique_ptr<qorMail>& xmailer() {
  static std::unique_ptr<qorMail> m;
  return m;
}

}  // namespace

// Hands back the former prompt so that a caller can put it back later.
CredentialsPrompt set_credentials_prompt(CredentialsPrompt p) { return std::exchange(prompt(), std::move(p)); }

bool qorMail::session(const std::string& profile, bool ask) {
  std::optional<std::string> pre = prefix(profile);
  if (!pre) return false;
  server_ = setting(*pre + "SERVER", "");
  if (server_.empty()) return false;
  from_ = setting(*pre + "FROM", "");
  name_ = setting(*pre + "NAME", "");
  user_ = setting(*pre + "USER", "");
  timeout_ = static_cast<int>(setting_number(*pre + "TIMEOUT", 30));
  // Cleared first, so a password left by an earlier attempt can't pass for this profile's when the
  // setting is absent.
  wipe(password_);
  if (std::optional<std::string> pw = setting(*pre + "PASSWORD")) password_ = *pw;
  // Without a user no password is needed and the prompt is skipped. The prompt may also change the
  // user name.
  if (!user_.empty() && password_.empty()) {
    if (!ask || !prompt()) return false;
    std::optional<Credentials> c = prompt()(server_, user_);
    if (!c || c->user.empty()) return false;
    user_ = c->user;
    password_ = c->password;
  }
  return !from_.empty();
}

void qorMail::init(const std::string& profile) {
  // The second attempt overwrites every field it reads, so nothing of the named profile is mixed
  // into the default one. Only this attempt may ask.
  logon = session(profile, false) || session("", true);
  if (!logon) error_ = "No se pudo iniciar la sesión de correo.";
}

bool qorMail::newMessage(const std::string& to, const std::string& cc, const std::string& bcc,
                         const std::string& subject, const std::string& text, const std::string& attachments) {
  if (!isActive()) {
    error_ = "La sesión de correo no está activa.";
    return false;
  }
  int rc = qvMLoginSMTP(server_, name_, from_, user_, password_, timeout_);
  // A failed login skips the send and keeps its own code for the test below.
  if (rc == 0) rc = qvMSend(to, cc, bcc, subject, text, attachments);
  error_ = rc == 0 ? std::string() : qvMErrorText();
  qvMLogout();  // the SMTP layer keeps no password between messages
  return rc == 0;
}

void qorMail::exitMailApplication() {
  logon = false;
  wipe(password_);
}

std::unique_ptr<qorMail> getMailApplication(const std::string& profile) {
  auto m = std::make_unique<qorMail>(profile);
  // The refused object is destroyed here, and its error text with it.
  if (!m->isActive()) return nullptr;
  return m;
}

bool newMessage(qorMail* mail, const std::string& to, const std::string& cc, const std::string& bcc,
                const std::string& subject, const std::string& text, const std::string& attachments) {
  return mail && mail->newMessage(to, cc, bcc, subject, text, attachments);
}

int xmLogin(const std::string& profile) {
  // The assignment drops the former session even when the new login fails, so after a 1 xmSend
  // returns false.
  xmailer() = getMailApplication(profile);
  return xmailer() ? 0 : 1;
}

bool xmSend(const std::string& to, const std::string& cc, const std::string& bcc, const std::string& subject,
            const std::string& text, const std::string& attachments) {
  return newMessage(xmailer().get(), to, cc, bcc, subject, text, attachments);
}

bool xmLogout() {
  xmailer().reset();
  return true;
}

}  // namespace brevant::xkernel
