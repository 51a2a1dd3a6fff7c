// The open forms as the objects of the data error hook.
#include "runtime/forms/panels/qverrorhook.h"

#include "runtime/data/qvdatapr.h"
#include "runtime/forms/model/qvform.h"
#include "runtime/support/text.h"

namespace brevant {

void qv_forms_take_error_hook() {
  qv_set_error_object_runner([](const std::string& object, const std::string& event) {
    for (QVForm* form : QVApplication::get().forms) {
      if (form->released || qv_ascii_upper(form->Name) != qv_ascii_upper(object)) continue;
      form->ErrorHandler(event, {qv_err, qv_dbe, qv_dbt, qv_ope, qv_etb, qv_eop});
      return true;
    }
    return false;
  });
}

}  // namespace brevant
