// tcolor: the colour screen, declared on the transaction pattern in its
// caller's mode.
#include "screens/catalogue/tcolor.h"

#include "daemon/session/session.h"
#include "runtime/forms/model/qvvalue.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

// COLOR's columns; the code's initial value is the dialog's own.
const std::vector<QVTrnAttr> k_colour = {
    {.var = "a262colrco", .column = "ColrCod", .type = 'N', .width = 4, .initial = Decimal(0)},
    {.var = "a263colrab", .column = "ColrAbrv", .width = 4, .initial = std::string(4, ' ')},
    {.var = "a264colrde", .column = "ColrDes", .width = 30, .initial = std::string(30, ' ')},
    {.var = "a1187colrr", .column = "ColrRed", .type = 'N', .width = 3, .initial = Decimal(0)},
    {.var = "a1188colrb", .column = "ColrBlue", .type = 'N', .width = 3, .initial = Decimal(0)},
    {.var = "a1189colrg", .column = "ColrGreen", .type = 'N', .width = 3, .initial = Decimal(0)},
};

// The colour the swatch shows: the three components on screen.
void paint_swatch(CT135& screen, QVTransaction& t) {
  screen.swatch_red = static_cast<int>(t.number("a1187colrr").to_integer());
  screen.swatch_green = static_cast<int>(t.number("a1189colrg").to_integer());
  screen.swatch_blue = static_cast<int>(t.number("a1188colrb").to_integer());
}

// The code the dialog works on: the caller's, or for a negative one the
// next free code in insert mode and 0 otherwise.
long working_code(long code, Mode mode) {
  long next_free = 0;
  if (code < 0 && mode == Mode::insert) psumcolor(next_free);
  return code >= 0 ? code : next_free;
}

QVTrnDefinition colour_screen(long code, const std::string& given_mode, CT135* screen) {
  const Mode mode = mode_from_code(given_mode);
  long fixed = working_code(code, mode);
  bool display = mode == Mode::display;
  QVTrnDefinition d{
      .object = 135,
      .module = "TCOLOR",
      .program_name = "TColor",
      .caption = "Color",
      .level = 107,
      .table = "COLOR",
      .width = 599,
      .height = 349,
      .attrs = k_colour,
      // The existence read serves the pattern only: the screen's mode never
      // comes from it.
      .ids = {.lock_read = "T01352", .navigation = "T01353", .existence = "T013511", .insert = "T01354",
              .update = "T01355", .remove = "T01356"},
      .fields = {
          {.control = "CT135A262", .var = "a262colrco", .label = "Color", .left = 150, .top = 60, .width = 50,
           .help_topic = 327942},
          {.control = "CT135A264", .var = "a264colrde", .left = 210, .top = 60, .width = 270, .upper = true},
          {.control = "CT135A263", .var = "a263colrab", .label = "Abreviación", .left = 150, .top = 90, .width = 50,
           .upper = true},
          {.control = "CT135A1187", .var = "a1187colrr", .label = "Color Rojo", .left = 150, .top = 150, .width = 40,
           .range = {.min = Decimal(0), .max = Decimal(255), .name = "ColrRed"}},
          {.control = "CT135A1189", .var = "a1189colrg", .label = "Color Verde", .left = 150, .top = 180,
           .width = 40, .range = {.min = Decimal(0), .max = Decimal(255), .name = "ColrGreen"}},
          // Taking the blue component paints the swatch, before its range is
          // checked.
          {.control = "CT135A1188", .var = "a1188colrb", .label = "Color Azul", .left = 150, .top = 210, .width = 40,
           .rule =
               [screen](QVTransaction& t) {
                 paint_swatch(*screen, t);
                 return qv_check_range({.min = Decimal(0), .max = Decimal(255), .name = "ColrBlue"},
                                       t.number("a1188colrb"), "");
               }},
      },
      .title_control = "CT135V6",
      .program_control = "CT135V11",
      .checks = {
          {"T01357", "SELECT MapaCod, ColrCod1 FROM MAPCOL WHERE ColrCod2 = ?", " Color en Mapa "},
          {"T01358", "SELECT MapaCod, ColrCod1 FROM MAPCOL WHERE ColrCod1 = ?", " Color en Mapa "},
          {"T01359", "SELECT Cod_prod FROM PRODUC WHERE ColrCod = ?", " Producto "},
          {"T013510", "SELECT MastCod, ColrCod FROM MASCOL WHERE ColrCod = ?", " Color en Maestro "},
      },
      .display_only = display,
      .on_load = [screen](QVTransaction& t) { paint_swatch(*screen, t); },
      .entry_mode = display ? std::nullopt : std::optional<Mode>(mode),
      // The mode of the write about to be made.
      .after_confirm =
          [screen](QVTransaction& t) {
            screen->write_mode = t.qv_mode;
            return true;
          },
  };
  d.attrs.front().initial = Decimal(fixed);
  // The code is the dialog's own: whatever a load read, it goes back; only
  // a display opened on no colour shows the code the moves reach.
  if (!display || code >= 0) d.held_key = Decimal(fixed);
  // The key is never typed, whether or not the mode holds it.
  d.key_read_only = true;
  return d;
}

}  // namespace

CT135::CT135(long code, const std::string& mode)
    : QVTransaction(colour_screen(code, mode, this)),
      av8color(code == -1 ? -2 : code),
      av10vienec(code) {
  // No record but the dialog's own is reached from here.
  for (QVControl* b : {first_button, previous_button, next_button, last_button, select_button})
    if (b) b->Visible = false;
}

void CT135::BackToTop() {
  if (released || qv_mode == Mode::display) return;
  qv_lastvld = key_field->qvobjorder - 1;
  if (QVControl* top = control("CT135A264")) top->SetFocus();
}

void CT135::Activate() {
  bool first = qv_init_activate;
  QVTransaction::Activate();
  if (!first || released || qv_mode == Mode::display || definition().entry_mode == Mode::remove) return;
  // The key is never entered: when its check refused, the focus stayed on it
  // and nothing else can be done in this dialog.
  if (focused() == key_field) QueryUnload();
}

QVValue CT135::NewRecordKey() const {
  // One dialog writes one colour: the committed insert ends it.
  auto* self = const_cast<CT135*>(this);
  self->completed_ = true;
  self->ReleaseAll();
  return self->key();
}

void CT135::ReleaseAll() {
  if (finishing_) return;
  finishing_ = true;
  // A write committed on the way out (an update, a delete, or an insert
  // still flagged when the dialog closed) completes the dialog too.
  if (write_mode == Mode::update || qv_atrn_mode == Mode::remove || (write_mode == Mode::insert && qv_level_insert))
    completed_ = true;
  if (completed_) {
    preservar("COLOR", 0);
    av8color = av10vienec;
  }
  QVTransaction::ReleaseAll();
}

void tcolor(long& code, std::string& mode) {
  CT135 screen(code, mode);
  qv_run_modal(screen);
  code = screen.av8color;
  mode = mode_code(screen.qv_mode);
}

}  // namespace brevant
