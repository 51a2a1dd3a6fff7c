// The web-service calling component of the fiscal-document library: posts a
// SOAP envelope to an endpoint under a SOAP action and hands back the answer.
// It stands where the program's callers expect `k7bus.dgiws`: created for one
// call, `wsurl` set, `callws` made.
//
// Transport is libcurl. TLS always verifies the server (certificate chain and
// host name); the CA bundle and the time limits are settings:
//   BREVANT_WS_CA_BUNDLE        CA certificates (PEM file); empty: the system's.
//   BREVANT_WS_CONNECT_TIMEOUT  seconds to connect (default 15).
//   BREVANT_WS_TIMEOUT          seconds for the whole exchange (default 60).
//   BREVANT_WS_DEFAULT_URL      the component's own endpoint, in force until
//                               `wsurl` is set (default: the tax authority's
//                               certification service).
// Texts are Latin-1 on both sides, as the program holds them: the envelope
// goes out as UTF-8 and a UTF-8 answer comes back as Latin-1 (as it came
// when it holds a character Latin-1 lacks; answer_utf8() tells).
#pragma once

#include <memory>
#include <string>

namespace brevant {

class dgiws {
 public:
  dgiws();
  ~dgiws();
  dgiws(const dgiws&) = delete;
  dgiws& operator=(const dgiws&) = delete;

  std::string wsurl;

  // The answer's text (whatever its HTTP status, which status() tells);
  // the empty text when no answer came. Callers pass their tax
  // identifier; this transport has no use for it.
  std::string callws(const std::string& soap_action, const std::string& taxid, const std::string& envelope);

  // Why the last call got no answer ("" after an answer), for diagnosis.
  const std::string& error() const { return error_; }
  bool ready() const { return curl_ != nullptr; }
  // The HTTP status of the last answer; 0 when none came.
  long status() const { return status_; }
  // Whether the last answer came cut short: fewer bytes than its
  // Content-Length announced, or (with no length, the connection's close
  // ending it) a text that is not one whole XML document. error() says how.
  bool cut() const { return cut_; }
  // Whether the text handed back is UTF-8 (the answer held characters
  // Latin-1 lacks, so it came as it was) rather than Latin-1.
  bool answer_utf8() const { return answer_utf8_; }

 private:
  void* curl_ = nullptr;
  std::string error_;
  long status_ = 0;
  bool cut_ = false;
  bool answer_utf8_ = false;
};

// The status-line text shown when the component cannot be created.
inline const char* k_no_ws_component =
    "En este Puesto no ha sido Registrada la Biblioteca para consumir WebServices";

// Creates the component for one call; nullptr, after the status-line
// message, when it cannot be made.
std::unique_ptr<dgiws> create_dgiws();

}  // namespace brevant
