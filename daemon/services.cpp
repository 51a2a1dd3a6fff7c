// The receivables' and the costing's calls into accounting and the session
// services.
#include "daemon/services.h"

#include "accounting/accounting.h"
#include "costing/costing.h"
#include "daemon/session/session.h"
#include "receivables/receivables.h"

namespace brevant {

// Works on a copy of the hooks in force, so a hook of the set that isn't assigned here keeps its
// value; set_receivables_services then puts the whole set back. Running it again assigns the same
// three hooks.
void install_back_office_services() {
  ReceivablesServices s = receivables_services();
  s.capital_instalment = [](const std::string& folder_type, long folder_number, const Decimal& amount,
                            const Date& date, const std::string& doc_type, long doc_number) {
    pjasicuca(folder_type, folder_number, amount, date, doc_type, doc_number);
  };
  // The user goes to paudit as given; one outside 1 to 999 is replaced there by the workstation's
  // user.
  s.audit = [](int user, const std::string& text) { paudit(user, text); };
  s.sale_entry = [](const std::string& doc_type, long doc_number) { pasiven2(doc_type, doc_number); };
  set_receivables_services(s);
  // The recipe explosion leaves its audit record under the workstation's user.
  set_recipe_audit([](const std::string& text) { paudit(0, text); });
}

// A hook counts as missing when it tests false, as after setting it to nullptr. The order of the
// tests is the order of the names in the refusal.
std::vector<std::string> missing_back_office_services() {
  const ReceivablesServices& s = receivables_services();
  std::vector<std::string> missing;
  if (!s.capital_instalment) missing.push_back("cuota de capital de carpetas");
  if (!s.audit) missing.push_back("auditoría");
  if (!s.sale_entry) missing.push_back("asiento contable de ventas");
  return missing;
}

std::string back_office_services_refusal() {
  const std::vector<std::string> missing = missing_back_office_services();
  if (missing.empty()) return "";
  std::string names;
  // The comma goes before every name but the first: two missing give "auditoría, asiento contable
  // de ventas".
  for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
  return "Faltan servicios del sistema (" + names +
         "): sin ellos las ventas quedarían sin sus registros; el programa no arranca";
}

}  // namespace brevant
