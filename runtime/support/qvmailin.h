// The mail component's receiving side and its settings: messages read from
// a POP3 or IMAP mailbox with libcurl, their MIME parts taken apart with
// GMime (sender, recipients, subject, text, dates; attachments saved into the
// attachment folder), the mail profiles of the settings, the desktop mail
// program's edit window and the older login and send procedures.
//
// Servers: "pop3s://host:port", "imaps://host:port" (TLS from the first
// byte), "pop3://…" or "imap://…" (plain, upgraded with STLS or STARTTLS,
// which must succeed), or "host[:port]" for POP3 over TLS. A password only
// crosses a TLS connection whose certificate checks out against the system's
// authorities, or those in BREVANT_MAIL_CA_FILE. A login written into the
// server ("pop3s://user:password@host") is refused (23), and masked in the
// answer: the user and password are given apart.
//
// Modes: "S" (the start) the servers the logins name; "M" a mail profile of
// the settings. A profile P (upper-cased; letters, digits and "_"; the
// default profile without "_P") reads
//   BREVANT_MAIL_P_SERVER, _FROM, _NAME, _USER, _PASSWORD, _TIMEOUT (sending)
//   BREVANT_MAIL_P_INBOX  the mailbox server (none: the profile only sends)
//   BREVANT_MAIL_P_INBOX_USER, BREVANT_MAIL_P_INBOX_PASSWORD (default: the
//   sending user and password)
//
// Error codes besides those of sending: 20 not logged in to a mailbox, 21 no
// more messages, 22 a login that would send a password without TLS, 23 a
// server that is not a mailbox URL, 24 a mode other than "S" or "M" or an
// operation of the other mode, 25 a profile that is missing or incomplete,
// 26 an attachment folder that cannot be written or a part of a message
// that cannot be saved, 27 a folder the mailbox
// does not have, 28 no desktop mail program for the edit window, 29 a message
// that can't be read whole (not MIME, a boundary that never closes, more
// than 100 levels of nested parts, a part whose transfer encoding does not
// decode whole) or an IMAP folder whose UIDVALIDITY changed since its
// search; 100 + libcurl's code.
//
// Attachments are saved into new files of the user's own (0600), or of the
// attachment folder's group to read (0640) when BREVANT_MAIL_ATTACH_GROUP_READ
// is 1. With no attachment folder set they go to the program's own data
// folder, $XDG_DATA_HOME/brevant/adjuntos (else ~/.local/share/brevant/
// adjuntos, made 0700), never to the folder the program was started from.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace brevant {

// The run-wide mail component's state, made on first use.
struct QvMail {
  std::string mode = "S";
  int editwindow = 0;       // 1: a send opens the message in the mail program
  int addressformat = 0;    // 0 addresses only, 1 "Name <address>"
  int displaymessages = 0;  // 1: each failure is also shown in a message box
  std::string attachdir;    // "" the program's own data folder (above)
  int count = 0;            // messages left to receive
};
QvMail& QvMailApp();

int qvMMode(const std::string& mode);
// Logs on with the profile of the settings: its sending server (through the
// SMTP login) and its mailbox, when it has one. Mode "M" only.
int qvMLoginMAPI(const std::string& profile = "", int skip_read = 1, int mark_read = 1);
// new_messages 1: messages received earlier in the run (by the server's
// message id) are passed over; delete_received 1: each message received is
// deleted from a POP3 mailbox (at logout). On IMAP, the folder "INBOX" is
// opened with its unread messages only and each one received marked read;
// messages are taken by their unique ids, which another client's expunge
// does not shift (one expunged is passed over).
int qvMLoginPOP3(const std::string& server, const std::string& user, const std::string& password,
                 int new_messages = 1, int delete_received = 1, int timeout = 30);
// The next message: addresses in the address format, several separated by
// ", "; dates as "YYYY-MM-DD HH:MM:SS" in local time (received: the date of
// the last server's Received line, else the date sent). The text is the
// message's first plain text; every other part is saved into the attachment
// folder: attachments under their own names, a message inside it as
// ".eml", a part with no name (an inline PDF, an HTML-only text) under a
// name made from its type ("adjunto-1.pdf", "adjunto-2.html"), wherever it
// nests; of an alternative, only the HTML rendering of the kept text (or
// that text again) stands for it, and anything else it holds (an
// invitation, a card, a text that differs) is saved. A name is decoded to
// UTF-8 first, whatever its charset (one that does not decode it gives a
// name made from the type); it then loses any folder part, control
// characters, DEL, bidirectional and other format characters, leading dots
// and dashes and every Unicode blank at either end; an escape that decodes
// to a control character ("a%00b.txt" in an RFC 2231 name, the NUL of a
// UTF-16 one) gives "_", never cutting the name; its stem is cut to fit the
// file system's name limit with its extension kept; a name taken already
// gets " (2)", " (3)" … before its extension. The attachments argument is
// left as it was. A subject's encoded word that does not decode is kept as
// it came. 0, or 21 when none is left. Only a message taken apart
// with all its parts saved counts as received (deleted from POP3 when
// asked); one that is not (26, 29, or a DELE the server did not take,
// 100 + libcurl's code) is left on the server as it was, its saved parts
// removed again, and comes again at the next login; one that can't be read
// whole (29) fills nothing: every field comes back empty. On IMAP a message not
// kept, or one received with marking read off, is set unread again; a
// server that refuses that (100 + libcurl's code) makes the message one
// not received either.
int qvMReceive(std::string& from, std::string& to, std::string& cc, std::string& subject, std::string& text,
               const std::string& attachments, std::string& date_sent, std::string& date_received);
int qvMEditWindow(int value);
int qvMAddressFormat(int value);
int qvMDspMsg(int value);
int qvMAttachDir(const std::string& folder);
// An IMAP folder ("" INBOX); POP3 has the inbox only. skip_read 1 leaves out
// read messages; mark_read 0 leaves received messages unread.
int qvMChangeFolder(const std::string& folder = "", int skip_read = 1, int mark_read = 1);
int qvMCount(int& count);
int qvMErrorLegacy();
int qvMLgin(const std::string& login_name);
int qvMLgout();
// The older send: login 0 logs on with the login name around the send;
// window 0 opens the message in the desktop's mail program instead of
// sending it. The result is the error code after the send.
int qvMSend(const std::string& to, const std::string& cc, const std::string& bcc, const std::string& subject,
            const std::string& text, const std::string& attachments, int login, int window = -1,
            const std::string& login_name = "");
// The component's send: through the edit window when it is set, else over
// SMTP.
int qv_mail_component_send(const std::string& to, const std::string& cc, const std::string& bcc,
                           const std::string& subject, const std::string& text, const std::string& attachments);
// Ends the mailbox session (POP3 deletions take effect).
void qv_mail_receive_logout();

// Starts the desktop's mail program on a message (its argument list, as for
// xdg-email); true when it started. Tests install one that records.
using MailEditor = std::function<bool(const std::vector<std::string>& argv)>;
MailEditor set_mail_editor(MailEditor editor);

}  // namespace brevant
