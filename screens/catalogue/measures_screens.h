// The measures, elaboration and packaging screens share one shape: a single
// level of a three-digit code and its description, kept one record at a
// time on the transaction pattern. A code that a subfamily uses is not
// deleted. What differs from one catalogue to the next is a small member
// table, from which each screen's definition is built.
#pragma once

#include <functional>
#include <string>

#include "runtime/forms/qvtransaction.h"

namespace brevant {

struct CatalogueScreenMember {
  int object = 0;            // 321
  std::string module;        // "TMEDIDA"
  std::string program_name;  // "TMedida"
  std::string caption;       // "Medidas"
  int level = 0;             // 251
  std::string table;         // "MEDIDA"
  std::string key_var;       // "A764Cod_me"
  std::string key_control;   // "CT321A764"
  std::string key_label;     // "Medida"
  std::string desc_var;      // "A765Des_me"
  std::string desc_control;  // "CT321A765"
  std::string desc_label;    // "Descripción Medida"
  int desc_width = 10;
  // The description is a column of the table (typed); otherwise it is the
  // name of the section with the same code, shown only.
  bool desc_stored = true;
  std::string title_control;    // "CT321V21"
  std::string program_control;  // "CT321V24"
  const StatementDef* lock_read = nullptr;
  const StatementDef* navigation = nullptr;
  const StatementDef* existence = nullptr;
  const StatementDef* insert = nullptr;
  const StatementDef* update = nullptr;  // none: a stored record has nothing to write
  const StatementDef* remove = nullptr;
  const StatementDef* subfamily_check = nullptr;
  // The section's name by the code; only for a description not stored.
  const StatementDef* name_lookup = nullptr;
  // "Medida": a code below 0 is refused with "Campo Medida fuera de rango";
  // empty: every code is taken.
  std::string range_label;
  // The catalogue's selection list, the code by reference.
  std::function<void(long&)> list;
  // F4 on the key opens the list too.
  bool list_on_key = false;
};

class CatalogueScreen : public QVTransaction {
 public:
  explicit CatalogueScreen(const CatalogueScreenMember& member);
  ~CatalogueScreen() override;
  // The list's choice, or the code on screen when nothing was chosen: the
  // record at or after it is shown, without asking about unwritten changes.
  void DoSelect() override;
  long code() const;

 private:
  int object_;
};

// The screen of `object` while its form is open, else none.
CatalogueScreen* open_catalogue_screen(int object);

// Runs the member's screen modal; when its form is already open (a list it
// opened asks for it again) that form stays the only one and the call
// returns at once.
void run_catalogue_screen(const CatalogueScreenMember& member);

}  // namespace brevant
