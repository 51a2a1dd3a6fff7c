// The accounts folder's modules in the suite's registry. A list or dialog
// opened from the menu or by name gets the key as its caller's value; what
// it hands back is dropped.
#include "screens/accounts/modules.h"

#include "runtime/forms/panels/qvmodules.h"
#include "screens/accounts/tivas.h"
#include "screens/accounts/tplanct.h"
#include "screens/accounts/wiplan.h"
#include "screens/accounts/wrplan.h"
#include "screens/accounts/wselimpu.h"
#include "screens/accounts/wseliva.h"
#include "screens/accounts/wselrubro.h"
#include "screens/accounts/wsrubzrn.h"
#include "screens/accounts/wverpadr.h"
#include "screens/accounts/wwalimpu.h"

namespace brevant {
namespace {

// A module whose runner takes the key as a whole number.
QVModule by_number(const char* name, const char* title, void (*run)(long&)) {
  return {.name = name,
          .title = title,
          .run =
              [run](const QVValue& key) {
                long code = qv_long(key);
                run(code);
              },
          .pick =
              [run](QVValue& value) {
                long code = qv_long(value);
                run(code);
                value = Decimal(code);
              }};
}

// A module whose runner takes the key as a number with decimals.
QVModule by_decimal(const char* name, const char* title, void (*run)(Decimal&)) {
  return {.name = name,
          .title = title,
          .run =
              [run](const QVValue& key) {
                Decimal code = qv_number(key);
                run(code);
              },
          .pick =
              [run](QVValue& value) {
                Decimal code = qv_number(value);
                run(code);
                value = code;
              }};
}

// An imputation list: the key is the lowest account, no name given.
QVModule imputation_list(const char* name, const char* title, void (*run)(long&, Decimal&, std::string&)) {
  return {.name = name, .title = title, .run = [run](const QVValue& key) {
            long account = qv_long(key);
            Decimal imputation;
            std::string text;
            run(account, imputation, text);
          }};
}

}  // namespace

void register_accounts_modules() {
  register_tivas();
  register_tplanct();
  qv_register_module(by_number("wseliva", "Selección de Ivas", wseliva));
  qv_register_module(by_number("wselrubro", "Selección de un Rubro", wselrubro));
  qv_register_module(by_number("wverpadr", "Seleccionar Rubros Padres", wverpadr));
  qv_register_module(by_decimal("wsrubzrn", "Seleccionar Rubro ZRN", wsrubzrn));
  qv_register_module(by_decimal("wselimpu", "Seleccionar Imputación", wselimpu));
  qv_register_module(imputation_list("wrplan", "Seleccionar por Rubros", wrplan));
  qv_register_module(imputation_list("wiplan", "Selección por Imputación", wiplan));
  qv_register_module({.name = "wwalimpu",
                      .title = "Alta Imputación desde Rubros",
                      .run =
                          [](const QVValue& key) {
                            long account = qv_long(key);
                            std::string name;
                            wwalimpu(account, name);
                          },
                      .key_type = 'N',
                      .key_width = 9,
                      .key_name = "Rubro"});
}

}  // namespace brevant
