// tmodelo: the vehicle models screen and its years grid, declared on the
// transaction pattern.
#include "screens/models/tmodelo.h"

#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "runtime/forms/panels/qvmodules.h"
#include "screens/models/wselmark.h"
#include "screens/models/wselmode.h"

namespace brevant {
namespace {

// The header's attribute list and the T03304 lookup both take this one definition, so the column
// name and width of the brand code cannot differ between the model's row and the brand read.
const QVTrnAttr k_brand{.var = "A534MarkCo", .column = "MarkCod", .width = 10, .initial = std::string()};
const QVTrnAttr k_brand_name{.var = "A704MarkDe", .column = "MarkDes", .width = 20, .initial = std::string()};

// The brand's name, or blanks when the brand is missing.
bool brand_name(QVTransaction& t) {
  // Bound on the first call and reused by later ones. The last two lists follow the SQL by
  // position: A704MarkDe is result 1, read below with s.s(1), and A534MarkCo is parameter 1.
  static const StatementDef& T03304 = qv_trn_statement("T03304", "SELECT MarkDes FROM MARCAS WHERE MarkCod = ?",
                                                       {k_brand, k_brand_name}, {"A704MarkDe"}, {"A534MarkCo"});
  Statement s(T03304, "TMODELO", 0);
  s.set(1, t.text("A534MarkCo"));
  int r = s.fetch_first();
  // The name is overwritten on both outcomes, so the previous brand's name never stays beside an
  // unknown code: HONDA gives "HONDA MOTOR", and a following NADA gives an empty string.
  t.attr("A704MarkDe") = r == k_qv_ok ? qv_rtrim(s.s(1)) : std::string();
  s.closable();
  // The brand field's rule acts on this result, while on_load ignores it: a stored model whose
  // brand is missing still loads, with a blank name.
  return r == k_qv_ok;
}

QVTrnDefinition models_screen(const std::string& entry) {
  // Designated initializers must keep the member order of QVTrnDefinition, so a new entry goes in
  // at its member's place. In the grid, a year starts at 0, outside the accepted 1900 to 2100, so
  // a typed 0 is refused just as 1899 and 2101 are. The order of the year's checks matters too: a
  // year that both a vehicle and a product name is reported under " Vehiculos ".
  QVTrnDefinition d{
      .object = 330,
      .module = "TMODELO",
      .program_name = "TModelo",
      .caption = "Modelos",
      .level = 256,
      .table = "COMODE",
      .width = 799,
      .height = 539,
      .attrs = {
          {.var = "A532Cod_mo", .column = "Cod_modelo", .width = 15, .initial = std::string()},
          {.var = "A533Des_mo", .column = "Des_modelo", .width = 30, .initial = std::string()},
          k_brand,
      },
      .ids = {.lock_read = "T03303", .navigation = "T03305", .existence = "T033017", .insert = "T03306",
              .update = "T03307", .remove = "T03308"},
      .looked_up = {k_brand_name},
      .fields = {
          {.control = "CT330A532", .var = "A532Cod_mo", .label = "Modelo", .left = 120, .top = 70, .width = 130,
           .upper = true, .help_topic = 328212},
          {.control = "CT330A533", .var = "A533Des_mo", .label = "Descripción", .left = 120, .top = 100,
           .width = 250, .upper = true},
          {.control = "CT330A534", .var = "A534MarkCo", .label = "Marca", .left = 120, .top = 130, .width = 90,
           .upper = true,
           .rule =
               [](QVTransaction& t) {
                 // The lookup has already stored the name in A704MarkDe; ShowField then brings it
                 // to the output control. A blank code gets no exception here and is looked up
                 // like another.
                 if (brand_name(t)) {
                   t.ShowField("CT330A704");
                   return true;
                 }
                 qv_errmw("No existe \"Marca\"..");
                 // False keeps the focus on the brand, so the years grid is not entered with an
                 // unknown one.
                 return false;
               },
           .prompt = qv_list_prompt(wselmark), .help_topic = 328214},
          {.control = "CT330A704", .var = "A704MarkDe", .left = 220, .top = 130, .width = 160, .output = true},
      },
      .title_control = "CT330V16",
      .user_panel = {.user_code = "CT330V18", .branch_code = "CT330V17", .user_name = "CT330V19",
                     .workstation = "CT330V20", .branch_name = "CT330V21", .date = "CT330V24"},
      .program_control = "CT330V23",
      .checks = {{"T033012", "SELECT Cod_modelo, ModeAnio FROM ANIOS WHERE Cod_modelo = ?", " Años de Modelo "}},
      .select = qv_list_prompt(wselmode),
      // Every load shows the brand's name.
      .on_load = [](QVTransaction& t) { brand_name(t); },
      .grids = {{
          .control = "CT330S32",
          .level = 257,
          .table = "ANIOS",
          .attrs = {
              {.var = "A532Cod_mo", .column = "Cod_modelo", .width = 15, .initial = std::string()},
              {.var = "A529ModeAn", .column = "ModeAnio", .type = 'N', .width = 4, .initial = Decimal(0)},
          },
          .key_columns = 1,
          // A year has no column that could change: no update.
          .ids = {.query = "T033011", .lock_read = "T03302", .existence = "T033016", .insert = "T03309", .remove = "T033010",
                  .query_rows = 11},
          .columns = {{.var = "A529ModeAn", .caption = " Variante ", .width = 90,
                       .range = {.min = Decimal(1900), .max = Decimal(2100), .name = "Año de Variante del Modelo"},
                       .help_topic = 328209}},
          .left = 120,
          .top = 170,
          .width = 130,
          .height = 17 * 13,
          // A year's vehicles, folders and product models.
          .checks = {
              {"T033013", "SELECT FichaCod, VehPadron FROM BIEVEH WHERE Cod_modelo = ? AND ModeAnio = ?",
               " Vehiculos "},
              {"T033014", "SELECT CarpTipo, CarpNro FROM FOLDER WHERE Cod_modelo = ? AND ModeAnio = ?", " Carpeta "},
              {"T033015", "SELECT Cod_prod, Cod_modelo FROM PROMOD WHERE Cod_modelo = ? AND ModeAnio = ?",
               " Producto Modelo "},
          },
      }},
  };
  // A blank code leaves the screen free; another holds it on that model.
  if (!qv_trim(entry).empty()) d.held_key = qv_rtrim(entry);
  // An entry of " " leaves held_key at its default, and "CIVIC  " sets it to "CIVIC". Leading
  // blanks would stay in the key, as just the right end is cut.
  return d;
}

}  // namespace

// The base is built before av15model exists, so the definition has to come from the parameter.
CT330::CT330(const std::string& model) : QVTransaction(models_screen(model)), av15model(model) {}

void tmodelo(std::string& model) {
  std::string entry = model;
  CT330 screen(entry);
  qv_run_modal(screen);
  // Nothing in this class or function changes av15model after construction, so a model added or
  // moved to on the screen does not reach the caller.
  model = screen.av15model;
}

}  // namespace brevant
