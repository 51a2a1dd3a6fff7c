// The exchange-rate request and the gateway inbox against loopback servers.
#include "einvoice/ws/xcot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/pki/testcerts.h"
#include "testing/einvoice/mock_soap_server.h"

namespace brevant {
namespace {

using testing_pki::material;
using testing_pki::Scene;
using testing_pki::set_setting;
using testing_ws::MockSoapServer;

// Cleared by the fixture's destructor. A setting used by a new test belongs in this list, or it
// stays set for the tests after it.
const char* k_settings[] = {"BREVANT_BCU_HOST", "BREVANT_BCU_PORT", "BREVANT_BCU_TAXID", "BREVANT_UCFE_ADDRESS_1",
                            "BREVANT_UCFE_ADDRESS_2", "BREVANT_UCFE_BASE", "BREVANT_UCFE_TAXID",
                            "BREVANT_WS_CA_BUNDLE"};

// Stands up both services on loopback, so that xgetCot and xEnvioUCFE run whole, from the settings
// they read to the value they return.
class OtherServices : public ::testing::Test {
 protected:
  // The rate server needs the CA bundle because xgetCot always builds an https address. The
  // gateway's address has no scheme, so it is reached over plain HTTP. Both gateway settings name
  // the same server, which makes the folder the tests run in irrelevant. The path of the rate
  // service is not set, so its default is tested.
  OtherServices()
      : rates(testing_ws::server_cert().cert, testing_ws::server_cert().key), gateway("", "") {
    set_setting("BREVANT_BCU_HOST", "127.0.0.1");
    set_setting("BREVANT_BCU_PORT", std::to_string(rates.port()).c_str());
    set_setting("BREVANT_WS_CA_BUNDLE", material().ca_pem.c_str());
    std::string address = "127.0.0.1:" + std::to_string(gateway.port());
    set_setting("BREVANT_UCFE_ADDRESS_1", address.c_str());
    set_setting("BREVANT_UCFE_ADDRESS_2", address.c_str());
    set_setting("BREVANT_UCFE_BASE", "http://proveedor.example");
  }
  ~OtherServices() override {
    for (const char* s : k_settings) set_setting(s, nullptr);
  }
  Scene scene;
  MockSoapServer rates, gateway;
};

// The given text goes in as it is where the rate would stand, so a case can have no TCC, one or
// several.
std::string rate_answer(const std::string& tcc) {
  return "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
         "<wsbcucotizaciones.ExecuteResponse xmlns=\"Cotiza\"><Salida><datoscotizaciones>"
         "<datoscotizaciones.dato><Fecha>2024-03-05</Fecha><Moneda>2225</Moneda>" +
         tcc + "</datoscotizaciones.dato></datoscotizaciones></Salida></wsbcucotizaciones.ExecuteResponse>"
               "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Covers a decimal comma, a decimal point with a second TCC that must be ignored, an answer
// without a rate, and an empty one. The last two give 0, not -1, because the component was there
// and the call was made.
TEST_F(OtherServices, RateRequestAndItsAnswer) {
  EXPECT_EQ(xHayWS(), 1);
  struct {
    std::string answer;
    Decimal rate;
  } cases[] = {
      {rate_answer("<TCC>41,235</TCC>"), Decimal::from_text("41.235")},
      {rate_answer("<TCC>39.8</TCC><TCC>1</TCC>"), Decimal::from_text("39.8")},
      {rate_answer(""), Decimal(0)},
      {"", Decimal(0)},
  };
  for (const auto& c : cases) {
    rates.answer(200, c.answer);
    EXPECT_EQ(xgetCot("2024-03-05", "ignorado"), c.rate) << c.answer;
  }
  auto got = rates.requests();
  // The count has to hold before the first request is read. Only that one is examined, as all the
  // calls pass the same date.
  ASSERT_EQ(got.size(), std::size(cases));
  EXPECT_EQ(got[0].path, "/wscotizaciones/servlet/awsbcucotizaciones");
  EXPECT_EQ(got[0].soap_action, "Cotizaaction/AWSBCUCOTIZACIONES.Execute");
  EXPECT_EQ(got[0].body,
            "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:cot=\"Cotiza\">\n"
            "<soapenv:Header/><soapenv:Body><cot:wsbcucotizaciones.Execute><cot:Entrada><cot:Moneda><cot:item>2225"
            "</cot:item></cot:Moneda><cot:FechaDesde>2024-03-05</cot:FechaDesde><cot:FechaHasta>2024-03-05"
            "</cot:FechaHasta><cot:Grupo>?</cot:Grupo></cot:Entrada></cot:wsbcucotizaciones.Execute></soapenv:Body>"
            "</soapenv:Envelope>");
}

// A code of 0 is a real answer here, so each way of having no code must give -1: an empty answer,
// an HTTP 500, and an element whose prefix keeps the code from being read.
TEST_F(OtherServices, GatewayAnswerCode) {
  struct {
    int status;
    std::string answer;
    Decimal code;
  } cases[] = {
      {200, "<s:Envelope><s:Body><InvokeResult><CodRta>0</CodRta></InvokeResult></s:Body></s:Envelope>", 0},
      {200, "<InvokeResult><CodRta>11</CodRta><MensajeRta>Rechazado</MensajeRta></InvokeResult>", 11},
      {200, "", -1},
      {500, "<Fault>no</Fault>", -1},
      // Named but unreadable: no code, not a success.
      {200, "<InvokeResult><a:CodRta>0</a:CodRta></InvokeResult>", -1},
  };
  // Holds ñ as the single Latin-1 byte F1. The last check expects C3 B1, so the request is
  // converted to UTF-8 on its way while its markup is left alone.
  const std::string request = "<Req><Tipo>310</Tipo><Pe\xF1" "a/></Req>";
  for (const auto& c : cases) {
    gateway.answer(c.status, c.answer);
    EXPECT_EQ(xEnvioUCFE(request), c.code) << c.answer;
  }
  auto got = gateway.requests();
  ASSERT_EQ(got.size(), std::size(cases));
  EXPECT_EQ(got[0].path, "/Inbox/CfeService.svc?singleWsdl");
  EXPECT_EQ(got[0].soap_action, "http://proveedor.example/ucfe/inbox/webservice/ICfeService/Invoke");
  EXPECT_EQ(got[0].body, "<Req><Tipo>310</Tipo><Pe\xC3\xB1" "a/></Req>");
}

TEST_F(OtherServices, GatewayAddressByWorkingDirectory) {
  set_setting("BREVANT_UCFE_ADDRESS_1", "consol.example:8080");
  set_setting("BREVANT_UCFE_ADDRESS_2", "https://tienda.example");
  const std::pair<const char*, const char*> cases[] = {
      {"D:\\DATA008\\POS", "http://consol.example:8080/Inbox/CfeService.svc?singleWsdl"},
      {"/srv/Consolidado/pos", "http://consol.example:8080/Inbox/CfeService.svc?singleWsdl"},
      {"/srv/data007", "https://tienda.example/Inbox/CfeService.svc?singleWsdl"},
  };
  for (const auto& [dir, url] : cases) EXPECT_EQ(gateway_endpoint(dir), url) << dir;
}

}  // namespace
}  // namespace brevant
