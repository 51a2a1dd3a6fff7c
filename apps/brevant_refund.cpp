// brevant-refund: makes the refund document ("DEVO") of each queued sale
// named on the command line, dated the given day or today.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "daemon/cycle.h"
#include "daemon/refund.h"
#include "daemon/services.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/statement.h"
#include "runtime/support/console_operator.h"
#include "runtime/support/operator.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace {

// Printed on standard output with status 0 for a help request, and on standard error with status 2
// for a malformed command line. Its list of exit codes has to stay in step with the constants
// below and with the returns of main.
const char* const k_usage =
    "uso: brevant-refund [--date AAAA-MM-DD] TIPO NÚMERO [TIPO NÚMERO ...]\n"
    "  hace el comprobante de devolución (DEVO) de cada venta en la cola TIPO NÚMERO, con la fecha\n"
    "  dada o la de hoy\n"
    "Códigos de salida:\n"
    "  0  se atendió cada venta nombrada (una devolución hecha, o \"sin devolución\" con el motivo)\n"
    "  1  falló una devolución (su mensaje dice por qué)\n"
    "  2  argumentos o ajustes que no pueden usarse: un tipo que no es texto simple de hasta 7\n"
    "     caracteres, un número o una fecha que no lo son\n"
    "  3  una devolución queda en espera: la fecha no tiene cotización; no se hizo nada de ella\n"
    "  4  la base de datos no tiene las tablas del sistema\n"
    "  5  una falla del servidor, o una base de datos que no puede leerse\n"
    "  6  una venta nombrada no está en la cola (KVENTA)\n"
    "  7  falta un servicio del sistema; no se devuelve nada\n"
    "  8  la conexión se rechazó por un ajuste que hay que corregir\n"
    "  9  el archivo de ajustes no es seguro, o el archivo SQLite podría reemplazarlo otro usuario\n"
    "  10 el usuario canceló el programa (Esc y Sí): no quedó nada de la devolución en curso y no\n"
    "     se atendieron las ventas siguientes\n";

// A waiting or unqueued sale sets its code only after the whole list has been tried; a
// cancellation returns its own at once.
constexpr int k_exit_waits = 3;
constexpr int k_exit_no_such_sale = 6;
constexpr int k_exit_cancelled = 10;
const char* const k_order_marked = "; orden de pago marcada como confirmada";

// The queued sale the refund starts from.
const brevant::StatementDef k_queued = {"W99801", "SELECT COUNT(*) FROM KVENTA WHERE kventip = ? AND kvennro = ?",
                                        {brevant::b_long(9)},
                                        {brevant::b_char(7), brevant::b_long(7)}};

// The count decides, not the fetch: COUNT(*) yields a row even when no sale matches. A fetch that
// returns non-zero also reads as not queued.
bool queued(const std::string& type, long number) {
  brevant::Statement s(k_queued, "BREVANT-REFUND");
  s.set(1, type).set(2, number);
  const bool found = s.fetch_first() == 0 && s.i(1) > 0;
  s.closable();
  return found;
}

int usage() {
  std::fputs(k_usage, stderr);
  return 2;
}

// Takes one to seven digits and nothing else, so a sign or a blank is refused and strtol can't
// overflow. "0012" gives 12; "0" is refused by the last test.
bool parse_number(const std::string& text, long& number) {
  if (text.empty() || text.size() > 7) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  number = std::strtol(text.c_str(), nullptr, 10);
  return number > 0;
}

bool parse_date(const std::string& text, brevant::Date& date) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // The extra %c catches text left after the day: "2024-1-2xx" has ten characters too, but fills
  // four fields instead of three and is refused.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
  // February has 29 days here; the leap-year test below takes the last one away, so 1900-02-29 is
  // refused and 2000-02-29 accepted.
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month's range is tested before it indexes the table; keep that order.
  if (y < 100 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
  if (m == 2 && d == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) return false;
  date = brevant::Date(y, m, d);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (int code = brevant::settings_check("brevant-refund")) return code;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(k_usage, stdout);
    return 0;
  }
  brevant::Date date;
  size_t at = 0;
  // The option counts only as the first argument. Alone, it falls through to the pair check, which
  // answers with the usage.
  if (args.size() >= 2 && args[0] == "--date") {
    if (!parse_date(args[1], date)) {
      std::fprintf(stderr, "brevant-refund: no es una fecha (AAAA-MM-DD): %s\n", brevant::qv_visible(args[1]).c_str());
      return 2;
    }
    at = 2;
  }
  // What remains must be whole pairs, at least one: a type without its number gives the usage.
  if (args.size() <= at || (args.size() - at) % 2 != 0) return usage();
  struct Sale {
    std::string type;
    long number;
  };
  // Every pair is checked before the connection is made, so a mistake in the last one stops the
  // command before the first is refunded. A sale named twice stays in the list twice.
  std::vector<Sale> sales;
  for (size_t n = at; n < args.size(); n += 2) {
    long number = 0;
    // A document type is up to 7 characters of plain text, as KVENTA keeps it.
    const bool type_ok =
        !args[n].empty() && brevant::qv_plain_text(args[n]) && brevant::qv_char_count(args[n]) <= 7;
    if (!type_ok || !parse_number(args[n + 1], number)) {
      std::fprintf(stderr, "brevant-refund: no es un comprobante (TIPO NÚMERO): %s %s\n", brevant::qv_visible(args[n]).c_str(),
                   brevant::qv_visible(args[n + 1]).c_str());
      return 2;
    }
    sales.push_back({args[n], number});
  }

  brevant::set_operator(std::make_shared<brevant::ConsoleOperator>());
  brevant::qv_csc01();
  if (auto missing = brevant::missing_daemon_tables(); !missing.empty()) {
    std::string names;
    for (const auto& t : missing) names += (names.empty() ? "" : ", ") + t;
    std::fprintf(stderr,
                 "brevant-refund: la base de datos no tiene las tablas del sistema (%s); revise a qué base apunta "
                 "BREVANT_CONNECT o BREVANT_DSN\n",
                 names.c_str());
    brevant::qv_csend();
    return brevant::k_exit_no_tables;
  }
  brevant::install_back_office_services();
  if (const std::string refusal = brevant::back_office_services_refusal(); !refusal.empty()) {
    std::fprintf(stderr, "brevant-refund: %s\n", refusal.c_str());
    brevant::qv_csend();
    return brevant::k_exit_no_services;
  }
  // Read once, so all the sales of a run share one date even if it passes midnight.
  if (date.empty()) date = brevant::clock().now().date;

  int failures = 0, missing = 0, waiting = 0;
  for (const Sale& sale : sales) {
    // Asked just before each sale's turn; a sale that isn't queued is counted and the rest still
    // go on.
    if (!queued(sale.type, sale.number)) {
      ++missing;
      // A refusal, on the error output as the program's other refusals.
      std::fprintf(stderr, "%s %ld: no está en la cola (KVENTA)\n", brevant::qv_visible(sale.type).c_str(),
                   sale.number);
      continue;
    }
    const brevant::RefundOutcome r = brevant::pdaem98(sale.type, sale.number, date);
    // Tested before the other outcomes because it ends the run: its code is returned even if
    // earlier sales failed or were missing.
    if (r.cancelled) {
      std::fprintf(stderr, "%s %ld: %s\n", brevant::qv_visible(sale.type).c_str(), sale.number, r.message.c_str());
      brevant::qv_csend();
      return k_exit_cancelled;
    }
    // Comes before the error test, so a waiting sale is never counted as a failure, whatever its
    // error field holds.
    if (r.waits) {
      ++waiting;
      std::printf("%s %ld: %s\n", sale.type.c_str(), sale.number, r.message.c_str());
    } else if (r.error != 0) {
      ++failures;
      std::fprintf(stderr, "%s %ld: %s\n", brevant::qv_visible(sale.type).c_str(), sale.number, r.message.c_str());
    } else if (r.refund_number == 0) {
      // No error and no refund number means the sale was attended with nothing to refund; the exit
      // code isn't affected.
      std::printf("%s %ld: sin devolución (%s)%s\n", sale.type.c_str(), sale.number, r.message.c_str(),
                  r.payment_order_marked ? k_order_marked : "");
    } else {
      std::string refunded = r.refunded_type;
      // Drops trailing blanks for the message. For an all-blank type the search returns npos, and
      // npos + 1 wraps to 0, which erases the whole string.
      refunded.erase(refunded.find_last_not_of(' ') + 1);
      std::printf("%s %ld: DEVO %ld por %s %ld (%s), importe %s, %ld movimiento(s) de valores, asiento de caja %ld%s\n",
                  sale.type.c_str(), sale.number, r.refund_number, refunded.c_str(), r.refunded_number,
                  r.settled_by == "COBR" ? "cobranza" : "orden de pago", r.amount.to_string(2).c_str(), r.movements,
                  r.entry, r.payment_order_marked ? k_order_marked : "");
    }
  }
  brevant::qv_csend();
  // The gravest result wins: a failure over a missing sale, and that over a waiting one. One
  // missing and two waiting give 6.
  return failures > 0 ? 1 : missing > 0 ? k_exit_no_such_sale : waiting > 0 ? k_exit_waits : 0;
}
