// wselvari: the selection list of variants.
#include "screens/catalogue/wselvari.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

const StatementDef W15012 = {"W15012",
                             "SELECT VariDes, VariCod, VariNro FROM VARIAN WHERE (VariNro >= ?) AND (VariCod like ?) "
                             "AND (VariDes like ?) ORDER BY VariNro",
                             {b_char(20), b_char(3), b_short(1)},
                             {b_short(1), b_char(3), b_char(20)},
                             8};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1501;
  d.module = "WSELVARI";
  d.program_name = "WSelVari";
  d.caption = "Selección de Variantes";
  d.help_context = 263645;
  d.event_tag = "elVar";
  d.program_field = "V22";
  d.query = &W15012;
  d.filters = {
      {"av18c211", "Variante    >=", QVListFilter::Kind::CodeFrom, Decimal(0), 1, false, 30},
      {"av17c212", "Abreviación ::", QVListFilter::Kind::Prefix, std::string(3, ' '), 3, true, 50},
      {"av16c213", "Descripción ::", QVListFilter::Kind::Prefix, std::string(20, ' '), 20, false, 160},
  };
  d.attrs = {
      {"a259varinr", "sA259VariN", 'N', 1, 0, 3, " Variante ", 60},
      {"a260varico", "sA260VariC", 'C', 3, 0, 2, " Abreviación ", 80},
      {"a261varide", "sA261VariD", 'C', 20, 0, 1, " Descripción ", 160},
  };
  d.return_attr = "a259varinr";
  d.owner_screen = "tvarian";
  return d;
}

}  // namespace

CW1501::CW1501(long code) : QVWorkPanel(list_definition(), Decimal(code)) {
  // The filters and the company name keep the names of their variables.
  title->Name = "ccw1501v19";
  filter_fields[0]->Name = "ccw1501v18";
  filter_fields[1]->Name = "ccw1501v17";
  filter_fields[2]->Name = "ccw1501v16";
}

long CW1501::code() const { return qv_long(result()); }

void wselvari(long& code) {
  CW1501 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
