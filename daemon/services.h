// Wires the services that lower subsystems call through hooks (to keep their
// libraries free of cycles) to the procedures that provide them. Every
// program that confirms or settles documents calls it once at start.
#pragma once

namespace brevant {

void install_back_office_services();

}  // namespace brevant
