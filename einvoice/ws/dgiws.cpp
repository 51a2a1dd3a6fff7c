// The SOAP transport over libcurl.
#include "einvoice/ws/dgiws.h"

#include <curl/curl.h>

#include <mutex>

#include "einvoice/pki/pki.h"
#include "einvoice/pki/xmlcanon.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"

namespace brevant {
namespace {

// Answers beyond this size are cut off rather than exhausting memory.
constexpr size_t k_max_answer = 64u << 20;

size_t collect(char* data, size_t size, size_t count, void* target) {
  auto* out = static_cast<std::string*>(target);
  size_t n = size * count;
  if (out->size() + n > k_max_answer) return 0;  // aborts the transfer
  out->append(data, n);
  return n;
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

dgiws::dgiws() {
  global_init();
  curl_ = curl_easy_init();
  wsurl = setting("BREVANT_WS_DEFAULT_URL", "https://efactura.dgi.gub.uy:6443/efactura/ws_certificacion");
}

dgiws::~dgiws() {
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

std::string dgiws::callws(const std::string& soap_action, const std::string&, const std::string& envelope) {
  error_.clear();
  status_ = 0;
  cut_ = false;
  answer_utf8_ = false;
  CURL* c = static_cast<CURL*>(curl_);
  if (!c) {
    error_ = "no transport";
    return "";
  }
  curl_easy_reset(c);
  std::string body = ConvertUTF8(envelope);
  std::string answer;
  char errbuf[CURL_ERROR_SIZE] = {0};

  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: text/xml; charset=utf-8");
  headers = curl_slist_append(headers, ("SOAPAction: \"" + soap_action + "\"").c_str());
  headers = curl_slist_append(headers, "Expect:");

  curl_easy_setopt(c, CURLOPT_URL, wsurl.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // The server is always verified; only the trusted CAs are configurable.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string ca = setting("BREVANT_WS_CA_BUNDLE", "");
  if (!ca.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
  long connect_timeout = setting_number("BREVANT_WS_CONNECT_TIMEOUT", 15);
  long timeout = setting_number("BREVANT_WS_TIMEOUT", 60);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connect_timeout > 0 ? connect_timeout : 15L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, timeout > 0 ? timeout : 60L);

  CURLcode rc = curl_easy_perform(c);
  curl_slist_free_all(headers);
  if (rc != CURLE_OK) {
    error_ = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    // The connection closed before the announced length (or the last
    // chunk) came: an answer began, and came cut.
    if (rc == CURLE_PARTIAL_FILE) {
      curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status_);
      cut_ = true;
      error_ = "llegaron " + std::to_string(answer.size()) + " bytes: " + error_;
    }
    return "";
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status_);
  curl_off_t announced = -1;
  curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced >= 0 && static_cast<curl_off_t>(answer.size()) != announced) {
    cut_ = true;
    error_ = "llegaron " + std::to_string(answer.size()) + " de " + std::to_string(announced) + " bytes";
    return "";
  }
  // Without a length only the text tells: a SOAP answer is one XML
  // document, whole when it closes.
  std::string fault = whole_document_fault(answer);
  if (!fault.empty()) {
    cut_ = true;
    error_ = "su documento no está entero: " + fault;
  }
  std::string latin1 = ConvertLatin1(answer);
  // An answer that is not UTF-8 (or holds characters beyond Latin-1) is
  // handed back as it came.
  if (latin1.empty() && !answer.empty()) {
    answer_utf8_ = is_utf8(answer);
    return answer;
  }
  return latin1;
}

std::unique_ptr<dgiws> create_dgiws() {
  auto component = std::make_unique<dgiws>();
  if (!component->ready()) {
    qv_msgw(k_no_ws_component);
    return nullptr;
  }
  return component;
}

}  // namespace brevant
