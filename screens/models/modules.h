// The modules of the models folder: the brands, models and folder-types
// screens and their selection lists, registered for the main menu, for
// `brevant MODULE` and for the lists' "Agregar".
#pragma once

namespace brevant {

void register_models_modules();

}  // namespace brevant
