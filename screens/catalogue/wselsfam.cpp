// wselsfam: the selection list of a family's subfamilies.
#include "screens/catalogue/wselsfam.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

// Within the family the subfamilies come in code order.
const StatementDef W14722 = {
    "W14722",
    "SELECT Cod_famili, StkActua, PdxActua, CstActua, ComActua, VenActua, SFamDesc, SFamAbrv, SFamCod FROM SUBFAM "
    "WHERE (Cod_famili = ?) AND (SFamCod >= ?) AND (SFamDesc like ?) ORDER BY Cod_famili, SFamCod",
    {b_short(3), b_char(1), b_char(1), b_char(1), b_char(1), b_char(1), b_char(30), b_char(6), b_long(6)},
    {b_short(3), b_long(6), b_char(30)},
    8};

QVListDefinition list_definition(long family) {
  QVListDefinition d;
  d.object = 1472;
  d.module = "WSELSFAM";
  d.program_name = "WSelSFam";
  d.caption = "Seleccionar SubFamilia";
  d.help_context = 263616;
  d.event_tag = "elSFa";
  d.program_field = "V22";
  d.query = &W14722;
  // The family stands first, shown and never entered.
  d.filters = {
      {"a236cod_fa", "Selección de SubFamilia en Familia", QVListFilter::Kind::Context, Decimal(family), 3, false, 40},
      {"av16codfam", "Código >=", QVListFilter::Kind::CodeFrom, Decimal(0), 6, false, 60},
      {"av17nomfam", "Nombre ::", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, true, 220},
  };
  d.attrs = {
      {"a253sfamco", "sA253SFamC", 'N', 6, 0, 9, " Subfamilia ", 70},
      {"a254sfamab", "sA254SFamA", 'C', 6, 0, 8, " Abreviación ", 80},
      {"a255sfamde", "sA255SFamD", 'C', 30, 0, 7, " Descripción ", 220},
      {"av19atrib", "VAV19atrib", 'C', 5, 0, 0, " Atrib ", 60},
      {"a993venact", "sA993VenAc", 'C', 1, 0, 6, "", 0},
      {"a931comact", "sA931ComAc", 'C', 1, 0, 5, "", 0},
      {"a994cstact", "sA994CstAc", 'C', 1, 0, 4, "", 0},
      {"a506pdxact", "sA506PdxAc", 'C', 1, 0, 3, "", 0},
      {"a511stkact", "sA511StkAc", 'C', 1, 0, 2, "", 0},
  };
  d.return_attr = "a253sfamco";
  d.owner_screen = "tfamipa";
  return d;
}

}  // namespace

std::string subfamily_attributes(const std::string& purchased, const std::string& sold, const std::string& stocked,
                                 const std::string& produced, const std::string& costed) {
  std::string out;
  const std::pair<const std::string*, char> flags[] = {
      {&purchased, 'C'}, {&sold, 'V'}, {&stocked, 'S'}, {&produced, 'P'}, {&costed, 'T'}};
  for (const auto& [flag, letter] : flags) out += (*flag == "S") ? letter : ' ';
  return out;
}

CW1472::CW1472(long family, long subfamily)
    : QVWorkPanel(list_definition(family), Decimal(subfamily)), family_(family) {
  QVFilterBox& box = *filter_fields.front();
  box.Name = "ccw1472a236";
  box.Enabled = false;
  filter_fields[1]->Name = "ccw1472v16";
  filter_fields[2]->Name = "ccw1472v17";
}

long CW1472::subfamily() const { return qv_long(result()); }

void CW1472::LoadEvent() {
  av["av19atrib"] =
      subfamily_attributes(qv_text(av["a931comact"]), qv_text(av["a993venact"]), qv_text(av["a511stkact"]),
                           qv_text(av["a506pdxact"]), qv_text(av["a994cstact"]));
  QVWorkPanel::LoadEvent();
}

// The single-family screen works on the listed family; the list then reads
// its rows again.
void CW1472::AgregarEvent() {
  grid->SaveGridPos();
  qv_run_screen(definition().owner_screen, Decimal(family_));
  grid->RestoreGridPos();
  qv_refresh = 1;
}

void wselsfam(long& family, long& subfamily) {
  CW1472 list(family, subfamily);
  qv_run_modal(list);
  family = list.family();
  subfamily = list.subfamily();
}

}  // namespace brevant
