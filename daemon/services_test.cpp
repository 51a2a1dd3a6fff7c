// The services a program that confirms or refunds sales needs: installed by
// one function, and a start without one of them refused and said.
#include "daemon/services.h"

#include <gtest/gtest.h>

#include "receivables/receivables.h"

namespace brevant {
namespace {

TEST(BackOfficeServices, AStartWithoutAServiceItConfirmsWithIsRefused) {
  const ReceivablesServices before = set_receivables_services({});
  EXPECT_EQ(missing_back_office_services(),
            (std::vector<std::string>{"cuota de capital de carpetas", "auditoría", "asiento contable de ventas"}));
  EXPECT_EQ(back_office_services_refusal(),
            "Faltan servicios del sistema (cuota de capital de carpetas, auditoría, asiento contable de ventas): sin "
            "ellos las ventas quedarían sin sus registros; el programa no arranca");
  // One missing is named alone.
  install_back_office_services();
  ReceivablesServices s = receivables_services();
  s.audit = nullptr;
  set_receivables_services(s);
  EXPECT_EQ(missing_back_office_services(), std::vector<std::string>{"auditoría"});
  install_back_office_services();
  EXPECT_TRUE(missing_back_office_services().empty());
  EXPECT_EQ(back_office_services_refusal(), "");
  set_receivables_services(before);
}

}  // namespace
}  // namespace brevant
