// wselorig: the selection list of origins.
#include "screens/catalogue/wselorig.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

const StatementDef W14102 = {"W14102",
                             "SELECT OrigDes, OrigCod, OrigNro FROM ORIGEN WHERE (OrigNro >= ?) AND (OrigDes like ?) "
                             "AND (OrigCod like ?) ORDER BY OrigNro",
                             {b_char(20), b_char(2), b_short(2)},
                             {b_short(2), b_char(20), b_char(2)},
                             8};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1410;
  d.module = "WSELORIG";
  d.program_name = "WSelOrig";
  d.caption = "Selección de Orígenes";
  d.help_context = 263554;
  d.event_tag = "elOri";
  d.program_field = "V22";
  d.query = &W14102;
  d.filters = {
      {"av18c221", "Origen    >=", QVListFilter::Kind::CodeFrom, Decimal(0), 2, false, 40},
      {"av17c222", "Descripción ::", QVListFilter::Kind::Prefix, std::string(20, ' '), 20, true, 160},
      {"av16c250", "Abreviación ::", QVListFilter::Kind::Prefix, std::string(2, ' '), 2, true, 40},
  };
  d.attrs = {
      {"a265orignr", "sA265OrigN", 'N', 2, 0, 3, " Origen ", 60},
      {"a266origco", "sA266OrigC", 'C', 2, 0, 2, " Abreviación ", 80},
      {"a267origde", "sA267OrigD", 'C', 20, 0, 1, " Descripción ", 160},
  };
  d.return_attr = "a265orignr";
  d.owner_screen = "torigen";
  return d;
}

}  // namespace

CW1410::CW1410(long code) : QVWorkPanel(list_definition(), Decimal(code)) {
  // The filters and the company name keep the names of their variables.
  title->Name = "ccw1410v19";
  filter_fields[0]->Name = "ccw1410v18";
  filter_fields[1]->Name = "ccw1410v17";
  filter_fields[2]->Name = "ccw1410v16";
}

long CW1410::code() const { return qv_long(result()); }

void wselorig(long& code) {
  CW1410 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
