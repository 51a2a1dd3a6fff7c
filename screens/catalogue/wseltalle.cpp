// wseltalle: the selection list of sizes.
#include "screens/catalogue/wseltalle.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

const StatementDef W14892 = {"W14892",
                             "SELECT TalleDes, TalleCod, TalleNro FROM TALLES WHERE (TalleNro >= ?) AND (TalleCod like "
                             "?) AND (TalleDes like ?) ORDER BY TalleNro",
                             {b_char(20), b_char(3), b_short(3)},
                             {b_short(3), b_char(3), b_char(20)},
                             9};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1489;
  d.module = "WSELTALLE";
  d.program_name = "WSelTalle";
  d.caption = "Selección de Talles";
  d.help_context = 263633;
  d.event_tag = "elTal";
  d.program_field = "V22";
  d.query = &W14892;
  d.filters = {
      {"av18c208", "Talle         >=", QVListFilter::Kind::CodeFrom, Decimal(0), 3, false, 40},
      {"av17c209", "Abreviación ::", QVListFilter::Kind::Prefix, std::string(3, ' '), 3, true, 50},
      {"av16c210", "Descripción ::", QVListFilter::Kind::Prefix, std::string(20, ' '), 20, true, 160},
  };
  d.attrs = {
      {"a256tallen", "sA256Talle", 'N', 3, 0, 3, " Talle ", 60},
      {"a257tallec", "sA257Talle", 'C', 3, 0, 2, " Abreviación ", 80},
      {"a258talled", "sA258Talle", 'C', 20, 0, 1, " Descripción ", 160},
  };
  d.return_attr = "a256tallen";
  d.owner_screen = "ttalles";
  return d;
}

}  // namespace

CW1489::CW1489(long code) : QVWorkPanel(list_definition(), Decimal(code)) {
  // The filters and the company name keep the names of their variables.
  title->Name = "ccw1489v19";
  filter_fields[0]->Name = "ccw1489v18";
  filter_fields[1]->Name = "ccw1489v17";
  filter_fields[2]->Name = "ccw1489v16";
}

long CW1489::code() const { return qv_long(result()); }

void wseltalle(long& code) {
  CW1489 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
