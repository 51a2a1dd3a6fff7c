// xHayWS, xgetCot and xEnvioUCFE.
#include "einvoice/ws/xcot.h"

#include <unistd.h>

#include <cctype>
#include <climits>

#include "einvoice/ws/dgiws.h"
#include "library/elements.h"
#include "library/text.h"
#include "runtime/support/settings.h"

namespace brevant {
namespace {

// Makes the decimal comma a point for leading_number: 41,235 becomes 41.235.
std::string commas_to_points(std::string s) {
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

// The cast matters for paths with bytes above 127: std::tolower is undefined for a negative char.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Empty when getcwd fails; gateway_endpoint then finds neither name in it and takes the second
// address.
std::string working_directory() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

}  // namespace

// Creates a component only to see whether it can be had, and lets it go at once.
int xHayWS() { return create_dgiws() ? 1 : 0; }

// Both ends of the range get the same date, so one day is asked for. The text goes in unescaped
// and must hold no markup.
std::string rate_request(const std::string& date) {
  return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:cot=\"Cotiza\">\n"
         "<soapenv:Header/><soapenv:Body><cot:wsbcucotizaciones.Execute><cot:Entrada><cot:Moneda>"
         "<cot:item>2225</cot:item></cot:Moneda><cot:FechaDesde>" +
         date + "</cot:FechaDesde><cot:FechaHasta>" + date +
         "</cot:FechaHasta><cot:Grupo>?</cot:Grupo></cot:Entrada></cot:wsbcucotizaciones.Execute>"
         "</soapenv:Body></soapenv:Envelope>";
}

Decimal xgetCot(const std::string& date, const std::string&) {
  std::string request = rate_request(date);
  auto component = create_dgiws();
  // Leaves before any network call, so -1 stays distinct from the 0 of an answer without a rate.
  if (!component) return -1;
  // A port of blanks counts as none, and no colon is then written.
  std::string port = xkernel::trim_blanks(setting("BREVANT_BCU_PORT", ""));
  component->wsurl = "https://" + setting("BREVANT_BCU_HOST", "cotizaciones.bcu.gub.uy") +
                     (port.empty() ? "" : ":" + port) +
                     setting("BREVANT_BCU_PATH", "/wscotizaciones/servlet/awsbcucotizaciones");
  std::string answer =
      component->callws("Cotizaaction/AWSBCUCOTIZACIONES.Execute", setting("BREVANT_BCU_TAXID", ""), request);
  // Takes the first TCC when the answer has several.
  std::string value = xkernel::getValue(xkernel::gettoken(answer, "TCC", 1));
  return xkernel::leading_number(commas_to_points(value));
}

std::string gateway_endpoint(const std::string& working_directory) {
  std::string wd = lower(working_directory);
  // The search is on the lowered path, so D:\DATA008\POS and /srv/Consolidado/pos both choose the
  // first address.
  bool first = wd.find("consolid") != std::string::npos || wd.find("data008") != std::string::npos;
  std::string address = setting(first ? "BREVANT_UCFE_ADDRESS_1" : "BREVANT_UCFE_ADDRESS_2", "");
  bool has_scheme = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
  return (has_scheme ? "" : "http://") + address + "/Inbox/CfeService.svc?singleWsdl";
}

Decimal xEnvioUCFE(const std::string& xml) {
  auto component = create_dgiws();
  if (!component) return -1;
  // The address has to be set before callws. The folder is read on each call, so a change of
  // directory can change the gateway.
  component->wsurl = gateway_endpoint(working_directory());
  std::string answer = component->callws(
      setting("BREVANT_UCFE_BASE", "http://www.uruware.com") + "/ucfe/inbox/webservice/ICfeService/Invoke",
      setting("BREVANT_UCFE_TAXID", ""), xml);
  // An answer that names CodRta without a readable code is no answer code:
  // reading it as 0 would report a success that did not happen.
  std::string code = xkernel::trim_blanks(
      answer.find("CodRta") == std::string::npos ? "" : xkernel::getValue(xkernel::gettoken(answer, "CodRta", 1)));
  // Also reached when the name occurs only with a prefix, as in a:CodRta, where no value is read.
  if (code.empty()) return -1;
  return xkernel::leading_number(commas_to_points(code));
}

}  // namespace brevant
