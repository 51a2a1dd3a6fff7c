// Mail sent over SMTP with libcurl: a login (server, sender, credentials)
// kept for the run, then messages with To, Cc, Bcc, subject, text and file
// attachments. With a user name the connection must be encrypted (SMTPS or
// STARTTLS), so a password never crosses the network in the clear; the
// server's certificate is checked against the system's authorities, or
// those in BREVANT_MAIL_CA_FILE (as for the mailboxes). The password is
// never logged or shown.
#pragma once

#include <string>

namespace brevant {

// server: "host", "host:port", "smtp://host:port" or "smtps://host:port";
// a login in it ("smtp://user:password@host:port") is taken as the user and
// password when none is given apart, and needs TLS as they do. The sender's
// address is checked as the recipients' are. Returns the error code (0 when
// stored).
int qvMLoginSMTP(const std::string& server, const std::string& name, const std::string& address,
                 const std::string& user = "", const std::string& password = "", int timeout = 30);
int qvMLogout();
// Addresses and attachments are separated by ";" or ","; each address must
// be a plain addr-spec (name@domain, printable ASCII, no angle brackets,
// line breaks or blanks outside a quoted local part), else the message is
// refused before anything is sent. Every line goes out ending CR LF, the
// text quoted-printable, attachments in base64 under their file names as
// RFC 2231 parameters. 0 when the server took the message, else the error
// code, also in qvMError.
int qvMSend(const std::string& to, const std::string& cc, const std::string& bcc, const std::string& subject,
            const std::string& text, const std::string& attachments = "");
// The last operation's error code (0 none) in `error` and as the result;
// its text in qvMErrorText.
int qvMError(int& error);
std::string qvMErrorText();
// A server's URL as lines may show it: a login in it masked ("***@host").
std::string qv_mail_shown_server(const std::string& server);
// Sets the component's last error (the receiving side reports through it).
void qv_mail_set_error(int code, const std::string& text);

}  // namespace brevant
