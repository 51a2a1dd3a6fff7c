// wselsfam: the selection list of a family's subfamilies.
#include "screens/catalogue/wselsfam.h"

namespace brevant {
namespace {

// Within the family the subfamilies come in code order.
const StatementDef W14722 = {
    "W14722",
    "SELECT Cod_famili, StkActua, PdxActua, CstActua, ComActua, VenActua, SFamDesc, SFamAbrv, SFamCod FROM SUBFAM "
    "WHERE (Cod_famili = ?) AND (SFamCod >= ?) AND (NVL(SFamDesc, ' ') like ?) ORDER BY Cod_famili, SFamCod",
    {b_short(3), b_char(1), b_char(1), b_char(1), b_char(1), b_char(1), b_char(30), b_char(6), b_long(6)},
    {b_short(3), b_long(6), b_char(30)},
    8};

// Each filter fills one parameter of the query, in order: family, lowest code, description. The
// columns name their place in the select list counted from 1, so SFamCod is 9, and moving a
// selected column means renumbering here. av19atrib has no query_column because CW1472::LoadEvent
// computes it; the five flags it is made from are columns of width 0.
QVListDefinition list_definition(long family) {
  return {
      .object = 1472,
      .module = "WSELSFAM",
      .program_name = "WSelSFam",
      .caption = "Seleccionar SubFamilia",
      .help_context = 263616,
      .event_tag = "elSFa",
      .program_field = "V22",
      .query = &W14722,
      // The family stands first, shown and never entered.
      .filters = {
          {.var = "a236cod_fa", .label = "Selección de SubFamilia en Familia", .kind = QVListFilter::Kind::Context,
           .initial = Decimal(family), .width = 3, .field_width = 40, .help_topic = 327916},
          {.var = "av16codfam", .label = "Código >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
           .width = 6, .field_width = 60},
          {.var = "av17nomfam", .label = "Nombre ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(30, ' '), .width = 30, .upper = true, .field_width = 220},
      },
      .attrs = {
          {.var = "a253sfamco", .field = "sA253SFamC", .type = 'N', .width = 6, .query_column = 9,
           .caption = " Subfamilia ", .column_width = 70, .help_topic = 327933},
          {.var = "a254sfamab", .field = "sA254SFamA", .width = 6, .query_column = 8, .caption = " Abreviación "},
          {.var = "a255sfamde", .field = "sA255SFamD", .width = 30, .query_column = 7, .caption = " Descripción ",
           .column_width = 220},
          {.var = "av19atrib", .field = "VAV19atrib", .width = 5, .caption = " Atrib ", .column_width = 60},
          {.var = "a993venact", .field = "sA993VenAc", .width = 1, .query_column = 6, .column_width = 0},
          {.var = "a931comact", .field = "sA931ComAc", .width = 1, .query_column = 5, .column_width = 0},
          {.var = "a994cstact", .field = "sA994CstAc", .width = 1, .query_column = 4, .column_width = 0},
          {.var = "a506pdxact", .field = "sA506PdxAc", .width = 1, .query_column = 3, .column_width = 0},
          {.var = "a511stkact", .field = "sA511StkAc", .width = 1, .query_column = 2, .column_width = 0},
      },
      .return_attr = "a253sfamco",
      .owner_screen = "tfamipa",
      .filter_left = 240,
  };
}

}  // namespace

// The result is five characters long whatever the flags hold, which fits the width 5 of av19atrib.
// Only an exact "S" counts: an empty or lower-case flag gives a blank.
std::string subfamily_attributes(const std::string& purchased, const std::string& sold, const std::string& stocked,
                                 const std::string& produced, const std::string& costed) {
  std::string out;
  // The order of these pairs is the order of the letters on screen.
  const std::pair<const std::string*, char> flags[] = {
      {&purchased, 'C'}, {&sold, 'V'}, {&stocked, 'S'}, {&produced, 'P'}, {&costed, 'T'}};
  // With purchased and stocked at "S" and the rest at "N" this builds "C S" and two more blanks;
  // the blanks keep each later letter in its own position.
  for (const auto& [flag, letter] : flags) out += (*flag == "S") ? letter : ' ';
  return out;
}

// The family goes two ways: into the definition as the first filter's starting value, and into
// family_ for AgregarEvent and the caller.
CW1472::CW1472(long family, long subfamily)
    : NumberList(list_definition(family), subfamily), family_(family) {
  keep_variable_names();
  // front() is the family only as long as its filter stands first in list_definition.
  filter_fields.front()->Enabled = false;
}

void CW1472::LoadEvent() {
  // All five arguments are strings, so a swapped pair would still compile and show the wrong
  // letters.
  av["av19atrib"] =
      subfamily_attributes(qv_text(av["a931comact"]), qv_text(av["a993venact"]), qv_text(av["a511stkact"]),
                           qv_text(av["a506pdxact"]), qv_text(av["a994cstact"]));
  // The base handler runs last, when the letters are already in av.
  QVWorkPanel::LoadEvent();
}

// The single-family screen works on the listed family; the list then reads
// its rows again.
void CW1472::AgregarEvent() {
  // The grid position is saved before the other screen runs and restored once it returns.
  grid->SaveGridPos();
  qv_run_screen(definition().owner_screen, Decimal(family_));
  grid->RestoreGridPos();
  qv_refresh = 1;
}

void wselsfam(long& family, long& subfamily) {
  CW1472 list(family, subfamily);
  // Both results are read from the list object after the modal run, so it has to outlive that
  // call.
  qv_run_modal(list);
  family = list.family();
  subfamily = list.subfamily();
}

}  // namespace brevant
