// The data error hook's forms: a hook text "CT404.ErrorHandler('EVENT')"
// runs the ErrorHandler of the open form of that name with the data call's
// values, so the form's action may change the call's result and next step.
#pragma once

namespace brevant {

// Makes the open forms the objects the error hook may name.
void qv_forms_take_error_hook();

}  // namespace brevant
