// The selection lists of measures, elaborations and packagings share one
// shape: a three-digit code and a name, listed from a lowest code and by a
// name prefix; the confirmed row's code goes back to the caller, and
// "Agregar" opens the catalogue's screen. A small member table says what
// differs from one list to the next.
#pragma once

#include <string>

#include "runtime/forms/panels/qvmodules.h"
#include "screens/catalogue/classification_lists.h"

namespace brevant {

struct CatalogueListMember {
  int object = 0;            // 1382
  std::string module;        // "WSELMEDI"
  std::string program_name;  // "WSelMedi"
  std::string caption;       // "Seleccionar Medidas"
  int help_context = 0;
  std::string event_tag;     // "elMed"
  std::string code_filter;   // "av16codmed"
  std::string name_filter;   // "av17nommed"
  std::string code_var;      // "a764cod_me"
  std::string code_field;    // "sA764Cod_m"
  std::string name_var;      // "a765des_me"
  std::string name_field;    // "sA765Des_m"
  int name_width = 10;
  const StatementDef* query = nullptr;  // name, code; code >= ?, name LIKE ?
  std::string owner_screen;  // "tmedida"
  // The help topics of the code and name columns; 0 the list's.
  int code_topic = 0;
  int name_topic = 0;
};

class CatalogueList : public NumberList {
 public:
  CatalogueList(const CatalogueListMember& member, long code);

 private:
  // One form per program: the first made while none of its module is open.
  QVModuleWindow window_;
};

// Runs the member's list modal on `code`; when its form is already open (a
// screen it opened asks for it again) that form stays the only one and
// `code` comes back as it was.
void run_catalogue_list(const CatalogueListMember& member, long& code);

}  // namespace brevant
