// wselfami: the selection list of product families.
#include "screens/catalogue/wselfami.h"

namespace brevant {
namespace {

// Lists FAMILI through the shared number list, which gets its query, filters and columns from one
// definition. The statement takes the lowest code and then the description prefix, the order in
// which the filters stand, and CW1342 adds no binding of its own. A null description is read as a
// blank in the WHERE clause so that the family is not lost.
const StatementDef W13422 = {"W13422",
                             "SELECT FamiLiFiTe, FamiMastTe, FamiMastPi, Des_famili, Cod_famili FROM FAMILI WHERE "
                             "(Cod_famili >= ?) AND (NVL(Des_famili, ' ') like ?) ORDER BY Cod_famili",
                             {b_char(1), b_dec(10, 0), b_dec(10, 0), b_char(30), b_short(3)},
                             {b_short(3), b_char(30)},
                             10};

// The grid shows the columns in the reverse of the SELECT order, linked by query_column counted
// from 1. Cod_famili is read fifth and shown first; FamiMastPi is third and shown as the floor,
// FamiMastTe second and shown as the ceiling. Swapping the two in the SELECT without swapping 3
// and 2 here would put each limit under the other's caption.
QVListDefinition list_definition() {
  return {
      .object = 1342,
      .module = "WSELFAMI",
      .program_name = "WSelFami",
      .caption = "Seleccionar Familias",
      .help_context = 263486,
      .event_tag = "elFam",
      .program_field = "V21",
      .query = &W13422,
      .filters = {
          {.var = "av16codfam", .label = "Código >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
           .width = 3, .field_width = 40},
          {.var = "av17nomfam", .label = "Nombre ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(30, ' '), .width = 30, .upper = true, .field_width = 220},
      },
      .attrs = {
          {.var = "a236cod_fa", .field = "sA236Cod_f", .type = 'N', .width = 3, .query_column = 5,
           .caption = " Código ", .column_width = 50, .help_topic = 327916},
          {.var = "a989des_fa", .field = "sA989Des_f", .width = 30, .query_column = 4, .caption = " Descripción ",
           .column_width = 220},
          {.var = "a1725famim", .field = "sA1725Fami", .type = 'N', .width = 10, .query_column = 3,
           .caption = " Piso "},
          {.var = "a1726famim", .field = "sA1726Fami", .type = 'N', .width = 10, .query_column = 2,
           .caption = " Techo "},
          {.var = "a1724famil", .field = "sA1724Fami", .width = 1, .query_column = 1, .caption = " FinTemp. ",
           .column_width = 60},
      },
      .return_attr = "a236cod_fa",
      .owner_screen = "tfamili",
  };
}

}  // namespace

CW1342::CW1342(long code) : NumberList(list_definition(), code) {}

// `code` goes in by reference and carries the answer back; the caller needs no other result.
void wselfami(long& code) { run_number_list<CW1342>(code); }

}  // namespace brevant
