// Mail from programs: a profile names a block of installation settings
// (server, sender, user; the password from a protected setting or asked
// through the credentials prompt), and messages go out over the runtime's
// SMTP layer with their copies, blind copies and attachments. With a user
// the connection is encrypted and the server's certificate is checked; the
// password is never logged or shown.
//
// Settings of a profile P (upper-cased; letters, digits and "_"), and of the
// default profile without "_P":
//   BREVANT_MAIL_P_SERVER   "host", "host:port", "smtp://..." or "smtps://..."
//   BREVANT_MAIL_P_FROM     the sender's address      BREVANT_MAIL_P_NAME  its name
//   BREVANT_MAIL_P_USER     the login (none: no login)
//   BREVANT_MAIL_P_PASSWORD the password (none: asked when logging on)
//   BREVANT_MAIL_P_TIMEOUT  seconds a send may take (30)
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brevant::xkernel {

// Asks for the user and password of a mail server (the credentials dialog);
// nullopt when the user cancels.
struct Credentials {
  std::string user;
  std::string password;
};
using CredentialsPrompt = std::function<std::optional<Credentials>(const std::string& server, const std::string& user)>;
CredentialsPrompt set_credentials_prompt(CredentialsPrompt prompt);

class qorMail {
 public:
  qorMail() = default;
  explicit qorMail(const std::string& profile) { init(profile); }
  ~qorMail() { destroy(); }
  qorMail(const qorMail&) = delete;
  qorMail& operator=(const qorMail&) = delete;

  bool logon = false;

  // Reads the profile and logs on: with the profile's settings, else with
  // the default profile and the credentials prompt.
  void init(const std::string& profile);
  bool isActive() const { return logon; }
  // Sends one message; false when the object is not active or the server
  // did not take the message with every recipient and attachment. The
  // reason is in error().
  bool newMessage(const std::string& to, const std::string& cc, const std::string& bcc, const std::string& subject,
                  const std::string& text, const std::string& attachments = "");
  void exitMailApplication();
  void destroy() { exitMailApplication(); }
  const std::string& error() const { return error_; }

 private:
  bool session(const std::string& profile, bool prompt);
  std::string server_, from_, name_, user_, password_;
  int timeout_ = 30;
  std::string error_;
};

// A logged-on mail object, or null when the profile cannot log on.
std::unique_ptr<qorMail> getMailApplication(const std::string& profile);
// Sends through the object; false for a null object or a failed send.
bool newMessage(qorMail* mail, const std::string& to, const std::string& cc, const std::string& bcc,
                const std::string& subject, const std::string& text, const std::string& attachments = "");

// One program-wide mail session: 0 logged on, 1 failed. A second login
// replaces the first.
int xmLogin(const std::string& profile = "");
// False without a session or when the send failed.
bool xmSend(const std::string& to, const std::string& cc, const std::string& bcc, const std::string& subject,
            const std::string& text, const std::string& attachments = "");
bool xmLogout();

}  // namespace brevant::xkernel
