// The supplier price lists of a creditor.
#include "screens/creditors/supplier_lists.h"

#include <cstdio>

#include "runtime/data/procedure.h"
#include "runtime/forms/trn/qvlevelprotocol.h"
#include "runtime/support/operator.h"

namespace brevant {
namespace {

const StatementDef P23702 = {
    "P23702",
    "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso, DesListAso, ListaDFePr, "
    "ListaHFePr, ListaDFeBl, ListaHFeBl) VALUES (?, ?, ?, ?, 0, '', DATETIME(0001-01-01) YEAR TO DAY, "
    "DATETIME(0001-01-01) YEAR TO DAY, DATETIME(0001-01-01) YEAR TO DAY, DATETIME(0001-01-01) YEAR TO DAY)",
    {},
    {b_long(6), b_char(10), b_short(2), b_char(1)}};

const StatementDef P23692 = {
    "P23692",
    "SELECT FIRST 1 ProvLst2, ProvLst1, Nro_acreed FROM ACREED WHERE (Nro_acreed <> ?) AND (ProvLst1 = ? or "
    "ProvLst2 = ?) ORDER BY Nro_acreed",
    {b_long(6), b_long(6), b_long(6)},
    {b_long(6), b_long(6), b_long(6)},
    10};

const StatementDef PDELPRI = {"PDELPRI", "DELETE FROM PRODPR WHERE Cod_lista = ?", {}, {b_long(6)}};
const StatementDef PDELLIS = {"PDELLIS", "DELETE FROM LISTA WHERE Cod_lista = ?", {}, {b_long(6)}};

const char* k_title = "Listas de precios del proveedor";
const char* k_not_created = "No se pueden crear las listas al proveedor";
const long k_no_code = 999999;

// A list this run created, deleted again; when the store refuses that too,
// the open work is rolled back whole rather than a half pair kept.
void undo_list(const Procedure& p, long list) {
  Statement row = p.statement(PDELLIS);
  row.set(1, list);
  int rc;
  {
    QVWriteRefusals returned;
    rc = row.execute();
  }
  row.closable();
  if (rc != k_qv_ok) qv_rollback();
}

}  // namespace

void pprovlst(long creditor, long& list1, long& list2) {
  Procedure p("PPROVLST", {.commits = true, .cancellable = false});
  char name[16];
  std::snprintf(name, sizeof name, "PROV%6ld", creditor);
  long code[2] = {creditor < 100000 ? 100000 + creditor : 3, creditor < 100000 ? 200000 + creditor : 4};
  int written = 0;
  while (code[0] < k_no_code && code[1] < k_no_code && written < 2) {
    Statement s = p.statement(P23702);
    s.set(1, code[written]).set(2, std::string(name)).set(3, static_cast<long>(written + 1)).set(4, std::string("C"));
    int rc;
    {
      QVWriteRefusals returned;
      rc = p.insert(s);
    }
    s.closable();
    if (rc == k_qv_duplicate) {
      ++code[written];
    } else if (rc == k_qv_ok) {
      ++written;
    } else {
      // Refused for another reason (a trigger, a check): the pair or
      // nothing. A first list already created goes again, so that no half
      // of a pair is committed with the creditor; no code is handed back.
      if (written == 1) undo_list(p, code[0]);
      op().message_box(k_not_created, k_title, Icon::Information, Buttons::Ok, Answer::Ok);
      return p.end();
    }
  }
  if (written < 2) {
    op().message_box(k_not_created, k_title, Icon::Information, Buttons::Ok, Answer::Ok);
    return p.end();
  }
  list1 = code[0];
  list2 = code[1];
  p.end();
}

void pprovlsn(long creditor, long& list1, long& list2) {
  Procedure p("PPROVLSN", {.commits = false, .cancellable = false});
  Statement other = p.statement(P23692);
  other.set(1, creditor).set(2, list1).set(3, list2);
  if (p.first_row(other, [](Statement&) {})) return;
  if (op().message_box("¿Desea eliminar las listas de precios asociadas al proveedor?", k_title, Icon::Question,
                       Buttons::YesNo, Answer::No) != Answer::Yes)
    return;
  pdellist(list1, 0, 1);
  pdellist(list2, 0, 1);
  list1 = 0;
  list2 = 0;
}

void pdellist(long list, long, long) {
  Procedure p("PDELLIST", {.commits = false, .cancellable = false});
  Statement prices = p.statement(PDELPRI);
  prices.set(1, list).execute();
  prices.closable();
  Statement row = p.statement(PDELLIS);
  row.set(1, list).execute();
  row.closable();
}

}  // namespace brevant
