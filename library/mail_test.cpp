// Mail through a loopback SMTP sink (aiosmtpd): a message with its
// recipients, subject, body and attachment arrives; failures are reported.
#include "library/mail.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "library/files.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"
#include "testing/common/smtp_sink.h"

namespace brevant::xkernel {
namespace {

namespace fs = std::filesystem;

// Settings of the test's profiles, through the environment.
struct Env {
  std::vector<std::string> names;
  void set(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
    names.push_back(name);
  }
  ~Env() {
    for (const auto& n : names) ::unsetenv(n.c_str());
  }
};

class Mail : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sink_.started()) << sink_.why();
    dir_ = sink_.dir();
    port_ = sink_.port();
    env_.set("BREVANT_MAIL_VENTAS_SERVER", sink_.server());
    env_.set("BREVANT_MAIL_VENTAS_FROM", "ventas@example.com");
    env_.set("BREVANT_MAIL_VENTAS_NAME", "Ventas");
  }
  void TearDown() override { xmLogout(); }
  std::vector<std::string> inbox() const { return sink_.messages(); }
  brevant::testing::SmtpSink sink_;
  fs::path dir_;
  int port_ = 0;
  Env env_;
};

TEST_F(Mail, AMessageArrivesWithItsRecipientsSubjectBodyAndAttachment) {
  std::string attachment = (dir_ / "lista.txt").string();
  WriteFileFromString(attachment, "precios de hoy");
  auto mail = getMailApplication("ventas");
  ASSERT_NE(mail, nullptr);
  ASSERT_TRUE(newMessage(mail.get(), "ana@example.com", "jefe@example.com", "archivo@example.com", "Lista de precios",
                         "Adjunto la lista.", attachment))
      << mail->error();
  auto got = inbox();
  ASSERT_EQ(got.size(), 1u);
  const std::string& m = got[0];
  EXPECT_EQ(m.substr(0, m.find('\n')), "ventas@example.com");
  EXPECT_NE(m.find("\nana@example.com jefe@example.com archivo@example.com\n"), std::string::npos) << m;
  EXPECT_NE(m.find("Subject: Lista de precios"), std::string::npos);
  EXPECT_NE(m.find("To: ana@example.com"), std::string::npos);
  EXPECT_NE(m.find("Cc: jefe@example.com"), std::string::npos);
  EXPECT_EQ(m.find("archivo@example.com", m.find('\n', m.find('\n') + 1)), std::string::npos);  // no Bcc header
  EXPECT_NE(m.find("Adjunto la lista."), std::string::npos);
  EXPECT_NE(m.find("lista.txt"), std::string::npos);
  EXPECT_NE(m.find("cHJlY2lvcyBkZSBob3k="), std::string::npos);  // the attachment in base64
}

TEST_F(Mail, TheProgramWideSessionSendsAndFailsClearly) {
  EXPECT_FALSE(xmSend("ana@example.com", "", "", "s", "t"));  // no session yet
  bool handler = qv_errw_installed();
  EXPECT_EQ(xmLogin("nadie"), 1);
  EXPECT_EQ(xmLogin("VENTAS"), 0);
  EXPECT_EQ(qv_errw_installed(), handler);  // logging in leaves the error handling as it was
  EXPECT_TRUE(xmSend("ana@example.com", "", "", "Uno", "texto"));
  // A missing attachment or a recipient that would add a header of its own
  // is a failure, and nothing is sent.
  EXPECT_FALSE(xmSend("ana@example.com", "", "", "Dos", "texto", (dir_ / "none.pdf").string()));
  EXPECT_FALSE(xmSend("ana@example.com\r\nBcc: x@example.com", "", "", "Tres", "texto"));
  xmLogout();
  EXPECT_FALSE(xmSend("ana@example.com", "", "", "Cuatro", "texto"));
  EXPECT_EQ(inbox().size(), 1u);
}

TEST_F(Mail, TextsOutsideAsciiInHeadersAreEncodedWords) {
  env_.set("BREVANT_MAIL_VENTAS_NAME", "Depósito");
  auto mail = getMailApplication("ventas");
  ASSERT_NE(mail, nullptr);
  ASSERT_TRUE(mail->newMessage("ana@example.com", "", "", "Lista de precios de marzo: Información", "ñandú"));
  auto got = inbox();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find("Subject: =?UTF-8?B?TGlzdGEgZGUgcHJlY2lvcyBkZSBtYXJ6bzogSW5mb3JtYWNpw7Nu?="), std::string::npos)
      << got[0];
  EXPECT_NE(got[0].find("From: =?UTF-8?B?RGVww7NzaXRv?= <ventas@example.com>"), std::string::npos) << got[0];
}

// Long subjects and sender names go out folded: encoded words of whole
// characters, each at most 75 long, on lines of at most 76; plain text
// folded at its blanks, or encoded when a word is too long for a line. Python's email package reads back what was sent.
TEST_F(Mail, LongSubjectsAndSenderNamesAreFoldedAndReadBackUnchanged) {
  struct Case {
    std::string subject, name;
  } cases[] = {
      {"Lista de precios", "Ventas"},
      {"Informe mensual de ventas por sucursal, familia y subfamilia de productos, con totales del trimestre y del "
       "ejercicio anterior",
       "Departamento de Ventas y Atención a Clientes de la Casa Central"},
      {"Información de depósitos, señas pendientes, órdenes de compra y devoluciones de clientes del año",
       "Depósito"},
      {"€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€", "€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€"},
      {"😀 Promoción 😀 válida hasta agotar stock 😀 en todas las sucursales del país 😀", "ñ"},
      {std::string(90, 'x') + " corto", "Compras, Pagos y Cobranzas a Proveedores y Acreedores Varios \"SA\""},
      {"á", std::string(100, 'a')},
      {"Cierre", "Caja \"Norte\" \\ 2"},
  };
  int n = 0;
  for (const Case& c : cases) {
    env_.set("BREVANT_MAIL_VENTAS_NAME", c.name);
    auto sender = getMailApplication("ventas");
    ASSERT_NE(sender, nullptr);
    ASSERT_TRUE(sender->newMessage("ana@example.com", "", "", c.subject, "texto")) << sender->error();
    std::vector<std::string> read = sink_.headers(n++);
    ASSERT_GE(read.size(), 4u);
    EXPECT_EQ(read[0], c.subject);
    EXPECT_EQ(read[1], c.name);
    EXPECT_EQ(read[2], "ventas@example.com");
    EXPECT_EQ(read[3], "0") << c.subject;
    // The header block: from the third line of the sink's file to the first
    // empty line.
    std::string m = inbox().back();
    size_t at = m.find('\n', m.find('\n') + 1) + 1;
    std::string headers = m.substr(at, m.find("\r\n\r\n", at) - at);
    std::istringstream lines(headers);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("Content-Type:", 0) == 0 || line.rfind("Date:", 0) == 0) continue;
      EXPECT_LE(line.size(), 76u) << line;
      for (size_t w = line.find("=?"); w != std::string::npos; w = line.find("=?", w + 2)) {
        size_t end = line.find("?=", w + 10);
        ASSERT_NE(end, std::string::npos) << line;
        EXPECT_LE(end + 2 - w, 75u) << line;
        w = end;
      }
    }
  }
  EXPECT_EQ(inbox().size(), std::size(cases));
}

TEST_F(Mail, NoServerMeansNoSessionAndAnUnreachableServerIsReported) {
  EXPECT_EQ(getMailApplication("nadie"), nullptr);
  EXPECT_EQ(xmLogin("nadie"), 1);
  EXPECT_EQ(getMailApplication("../x"), nullptr);
  qorMail inactive("nadie");
  EXPECT_FALSE(inactive.newMessage("ana@example.com", "", "", "s", "t"));
  EXPECT_FALSE(inactive.error().empty());

  env_.set("BREVANT_MAIL_CAIDO_SERVER", "127.0.0.1:" + std::to_string(brevant::testing::SmtpSink::free_port()));
  env_.set("BREVANT_MAIL_CAIDO_FROM", "x@example.com");
  env_.set("BREVANT_MAIL_CAIDO_TIMEOUT", "5");
  auto down = getMailApplication("caido");
  ASSERT_NE(down, nullptr);
  EXPECT_FALSE(down->newMessage("ana@example.com", "", "", "s", "t"));
  EXPECT_NE(down->error().find("onnect"), std::string::npos) << down->error();
}

TEST_F(Mail, ALoginWithoutAPasswordSettingAsksAndACancelFailsTheLogon) {
  env_.set("BREVANT_MAIL_CLAVE_SERVER", "127.0.0.1:" + std::to_string(port_));
  env_.set("BREVANT_MAIL_CLAVE_FROM", "x@example.com");
  env_.set("BREVANT_MAIL_CLAVE_USER", "ana");
  // The profile's own logon needs no dialog; without a password it falls
  // back to the default profile, which asks.
  env_.set("BREVANT_MAIL_SERVER", "127.0.0.1:" + std::to_string(port_));
  env_.set("BREVANT_MAIL_FROM", "x@example.com");
  env_.set("BREVANT_MAIL_USER", "ana");
  std::vector<std::string> asked;
  std::optional<Credentials> answer;
  auto old = set_credentials_prompt([&](const std::string& server, const std::string& user) {
    asked.push_back(server + " " + user);
    return answer;
  });
  EXPECT_EQ(getMailApplication("clave"), nullptr);  // cancelled
  answer = Credentials{"ana", "secreto"};
  auto mail = getMailApplication("clave");
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(asked.size(), 2u);
  // With a login the connection must be encrypted; the plain loopback sink
  // offers no STARTTLS, so the send fails instead of sending the password
  // in the clear, and the error does not show it.
  EXPECT_FALSE(mail->newMessage("ana@example.com", "", "", "s", "t"));
  EXPECT_EQ(mail->error().find("secreto"), std::string::npos);
  EXPECT_TRUE(inbox().empty());
  set_credentials_prompt(old);
}

}  // namespace
}  // namespace brevant::xkernel
