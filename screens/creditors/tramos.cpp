// tramos: the lines-of-business screen, declared on the transaction pattern.
#include "screens/creditors/tramos.h"

#include "runtime/forms/panels/qvmodules.h"
#include "screens/creditors/wselramo.h"

namespace brevant {
namespace {

// Describes the lines-of-business screen as data that QVTransaction works from: the RAMOS table,
// its two fields, the statement ids and the lookups made before a delete. The entry code passes
// from tramos through the CT447 constructor into this definition, where it decides whether the key
// is held.
QVTrnDefinition lines_of_business_screen(long entry_code) {
  QVTrnDefinition d{
      .object = 447,
      .module = "TRAMOS",
      .program_name = "TRamos",
      .caption = "Ramos",
      .level = 324,
      .table = "RAMOS",
      .width = 520,
      .height = 300,
      .attrs = {{.var = "A118Cod_ra", .column = "Cod_ramo", .type = 'N', .width = 3, .initial = Decimal(0)},
                {.var = "A146Des_ra", .column = "Des_ramo", .width = 30, .initial = std::string(30, ' ')}},
      .ids = {.lock_read = "T04472", .navigation = "T04473", .existence = "T04479", .insert = "T04474",
              .update = "T04475", .remove = "T04476"},
      .fields = {{.control = "CT447A118", .var = "A118Cod_ra", .label = "Ramo", .left = 150, .top = 60, .width = 40,
                  .range = {.min = Decimal(0)}, .help_topic = 327798},
                 {.control = "CT447A146", .var = "A146Des_ra", .label = "Descripción Ramo", .left = 150, .top = 90,
                  .width = 220, .upper = true}},
      .title_control = "CT447V22",
      .program_control = "CT447V24",
      // The tables that name a line of business, checked before a delete.
      .checks = {{"T04477", "SELECT Nro_deudor FROM DEUDOR WHERE Cod_ramo = ? ", " Deudor "},
                 {"T04478", "SELECT Nro_acreed FROM ACREED WHERE Cod_ramo = ? ", " Acreedor "}},
  };
  // 0 stands for "no held key", though the range also lets 0 be stored as a code. Entering with 5
  // holds the screen on 5 with the focus on the description; entering with 0 leaves the key open,
  // so row 0 can't be held.
  if (entry_code != 0) d.held_key = Decimal(entry_code);
  d.select = qv_list_prompt(wselramo);
  return d;
}

}  // namespace

// No method of CT447 changes av15codram afterwards, so moving to another row doesn't alter what
// tramos hands back.
CT447::CT447(long code) : QVTransaction(lines_of_business_screen(code)), av15codram(code) {}

void CT447::DoSelect() { ShowSelected(); }

void tramos(long& code) {
  CT447 screen(code);
  qv_run_modal(screen);
  code = screen.av15codram;
}

void register_tramos() {
  // The factory's 0 builds a screen with an open key.
  qv_register_module({.name = "tramos",
                      .title = "Ramos",
                      .run = qv_key_runner(tramos),
                      .screen = [] { return std::make_unique<CT447>(0); }});
}

}  // namespace brevant
