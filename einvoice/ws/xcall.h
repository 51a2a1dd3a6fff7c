// Signed calls to the tax authority's e-invoice and query services: the SOAP
// envelope with its WS-Security signature, the choice of endpoint and SOAP
// action, the answer element, and the seven questions of the query service.
//
// Settings:
//   BREVANT_DGI_HOST        the e-invoicing host of all three endpoints
//                           (default efactura.dgi.gub.uy).
//   BREVANT_DGI_NAMESPACE   the service namespace: prefix dgi and the start
//                           of every SOAP action (default http://dgi.gub.uy).
//   BREVANT_DGI_SERVICE     which e-invoice endpoint: "markers" (default: the
//                           files _dgihomologacion.txt and _dgiprueba.txt of
//                           the configuration folder, BREVANT_CONFIG_DIR,
//                           decide), "certification" or "production".
//   BREVANT_DGI_CERT_PORT / _CERT_PATH    6443, /efactura/ws_certificacion
//   BREVANT_DGI_PROD_PORT / _PROD_PATH    the scheme's default, /efactura/ws_efactura
//   BREVANT_DGI_QUERY_PORT / _QUERY_PATH  6440, /efactura/ws_consultas
// Texts are Latin-1 except where said; the payload of an e-invoice action is
// the UTF-8 text of a signed envelope or report.
#pragma once

#include <optional>
#include <string>

#include "einvoice/pki/xcrypto.h"
#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

// One action of the services, by its lower-case name.
struct DgiAction {
  const char* name;            // "sobre"
  bool query;                  // the query service; else the e-invoice service
  const char* operation;       // "dgi:WS_eFactura.EFACRECEPCIONSOBRE"
  const char* inner_open;      // "<dgi:Datain><dgi:xmlData>"
  const char* inner_close;     // "</dgi:xmlData></dgi:Datain>"
  const char* action_suffix;   // appended to the namespace for the SOAP action
  const char* answer_element;  // "xmlData"
};
// The action of that name (any case); nullptr for an unknown one.
const DgiAction* dgi_action(const std::string& action);

// The signed envelope of a call with the certificate's key, or the empty text
// for an unknown action, when the signing itself fails, or (after a box that
// says why) for a body that can't be sent as signed: not well-formed XML, or
// for an e-invoice action a character the envelope's Latin-1 can't hold.
// The digest is the Body's Canonical XML, as a verifier computes it.
std::string SignSoap(const xCryptoUtils& crypto, const std::string& body, const std::string& action);

// The endpoint of an action: nullopt when the component's own default is
// left in force (only _dgiprueba.txt present), "" for an unknown action.
std::optional<std::string> dgi_endpoint(const std::string& action);
// The SOAP action header of an action; "" for an unknown one.
std::string dgi_soap_action(const std::string& action);

// A call with the loaded certificate: the answer element (an e-invoice answer
// unescaped and in UTF-8), or the empty text. An HTTP status other than 200,
// or a SOAP Fault, is a refusal and never an answer: a box says it.
std::string xcall(const std::string& action, const std::string& body);

// The query service's questions.
std::string xRutMail(const std::string& taxid);
Date xRutFecha(const std::string& taxid);
std::string xStatCFE(const Decimal& type, const std::string& series, const Decimal& number);
std::string xEnviosCFE(const Decimal& type, const std::string& series, const Decimal& number);
std::string xStatRep(const std::string& date, const std::string& sequence);
std::string xRespRep(const std::string& receipt_id);
std::string xDiaCFE(const std::string& issuer_taxid, const Decimal& type, const std::string& from,
                    const std::string& to);

}  // namespace brevant
