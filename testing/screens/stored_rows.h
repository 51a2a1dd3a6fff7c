// Rows the screens' tests store before they open a screen.
#pragma once

namespace screens_testing {

// Payment mode 2 (modality "C") and profile 7 "SIETE" under it, with its
// lines 0/30, 30/30 and 60/40.
inline constexpr const char* k_profile_seven_rows[] = {
    "INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc) "
    "VALUES (2, 'DOCUMENTADA', 'C', 'C', 'S', 'S')",
    "INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod, PlazDesc, MPagCuot) VALUES (7, 'F', 2, 'SIETE', 3)",
    "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (7, 0, 30)",
    "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (7, 30, 30)",
    "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (7, 60, 40)"};

}  // namespace screens_testing
