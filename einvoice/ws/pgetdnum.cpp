// pgetdnum: the next number of an authorised range, past the numbers used in
// DOCUME and reserved by other workstations in LOGIN.
#include "einvoice/ws/fiscalnum.h"

#include "daemon/session/session.h"
#include "runtime/data/procedure.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

// The ranges valid today, read for update: held from the search to the
// reservation's commit so that two workstations cannot reserve one number.
const StatementDef k_p14455 = {"P14455",
                               "SELECT VDTiTip, SucuCod, CAESDFch FROM VTIPSUC "
                               "WHERE VDTiTip = ? AND SucuCod = ? AND CAESHFch >= ? AND CAESDFch <= ? "
                               "FOR UPDATE OF CAESUltNum",
                               {b_char(5), b_short(3), b_date()},
                               {b_char(5), b_short(3), b_date(), b_date()}};
const StatementDef k_p14452 = {"P14452",
                               "SELECT CAESHFch, CAESDFch, SucuCod, VDTiTip, CAESUltNum, CAESSerie, CAESInicio, "
                               "CAESFinal, CAESNro FROM VTIPSUC "
                               "WHERE VDTiTip = ? AND SucuCod = ? AND CAESHFch >= ? AND CAESDFch <= ? "
                               "ORDER BY VDTiTip, SucuCod, CAESDFch",
                               {b_date(), b_date(), b_short(3), b_char(5), b_long(9), b_char(2), b_long(9),
                                b_long(9), b_dec(15, 0)},
                               {b_char(5), b_short(3), b_date(), b_date()},
                               10};
const StatementDef k_p14453 = {"P14453",
                               "SELECT WkstDNro, WkstDTip, LogiWkSt FROM LOGIN WHERE WkstDTip = ? AND WkstDNro = ? "
                               "ORDER BY WkstDTip, WkstDNro",
                               {b_long(7), b_char(7), b_char(10)},
                               {b_char(7), b_long(7)},
                               10};
const StatementDef k_p14454 = {"P14454", "SELECT DocuNro, DocuTip FROM DOCUME WHERE DocuTip = ? AND DocuNro = ?",
                               {b_long(7), b_char(7)},
                               {b_char(7), b_long(7)}};

}  // namespace

void pgetdnum(int& branch, std::string& type, long& number) {
  type = fit_width(type, 7);
  const std::string base = type.substr(0, 5);
  if (base.find_first_not_of(' ') == std::string::npos) return;

  Procedure p("PGETDNUM", {});
  number = 0;
  const std::string station = station_name();
  if (branch == 0) {
    pgetsucu(branch);
  } else if (branch == 100) {
    branch = 99;
  }

  Statement lock = p.statement(k_p14455);
  lock.set(1, base).set(2, branch).set(3, p.qv_date).set(4, p.qv_date);
  const int locked = p.for_each(lock, [](Statement&) { return Row::Next; });

  // The range: the first one valid today, in order of its first day, that
  // still has numbers.
  long next = 0, first = 0, last = 0;
  std::string series = "  ";
  bool chosen = false;
  Decimal authorisation;
  Statement ranges = p.statement(k_p14452);
  ranges.set(1, base).set(2, branch).set(3, p.qv_date).set(4, p.qv_date);
  p.for_each(ranges, [&](Statement& r) {
    next = r.i(5) + 1;
    if (next < r.i(7)) next = r.i(7);
    series = fit_width(r.s(6), 2);
    first = r.i(7);
    last = r.i(8);
    if (next > last) {
      next = 0;
      return Row::Next;
    }
    chosen = true;
    authorisation = r.d(9);
    return Row::Leave;
  });
  const std::string full_type = base + series;

  // A few numbers below the next one are tried again: numbers handed out but
  // never used come back.
  long candidate = 1;
  if (next > 5) candidate = (next % 1000 > 5 && next > first + 4) ? next - 4 : next;

  auto used = [&](long n) {
    Statement docume = p.statement(k_p14454);
    docume.set(1, full_type).set(2, n);
    return p.first_row(docume, [](Statement&) {});
  };
  while (used(candidate)) ++candidate;
  for (;;) {
    bool moved = false;
    Statement login = p.statement(k_p14453);
    login.set(1, full_type).set(2, candidate);
    p.for_each(login, [&](Statement& r) {
      if (r.s(3) != station) {
        ++candidate;
        moved = true;
      }
      return Row::Next;
    });
    if (!moved && used(candidate)) {
      ++candidate;
      moved = true;
    }
    if (!moved) break;
  }

  if (candidate > 0 && candidate >= first && candidate <= last) {
    preservar(full_type, static_cast<int>(candidate));  // commits, which frees the ranges
    type = full_type;
    number = candidate;
    return;
  }
  // The ranges are freed before the box, which waits for the operator.
  if (locked > 0) p.commit();
  qv_errmw(chosen && authorisation > Decimal(0) ? k_cae_exhausted : k_cae_missing);
}

}  // namespace brevant
