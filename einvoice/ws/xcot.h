// The central bank's exchange-rate service and the e-invoicing gateway's
// inbox: two unsigned SOAP calls through the web-service component.
//
// Settings:
//   BREVANT_BCU_HOST    the exchange-rate host (default cotizaciones.bcu.gub.uy)
//   BREVANT_BCU_PORT    its port (default: HTTPS's own)
//   BREVANT_BCU_PATH    default /wscotizaciones/servlet/awsbcucotizaciones
//   BREVANT_BCU_TAXID   the tax identifier sent with rate requests
//   BREVANT_UCFE_ADDRESS_1  the gateway server for working directories whose
//                       path holds "consolid" or "data008" (host[:port];
//                       plain HTTP unless the address names its scheme)
//   BREVANT_UCFE_ADDRESS_2  the gateway server for all other directories
//   BREVANT_UCFE_BASE   the provider's base address, the start of the
//                       inbox's SOAP action (default http://www.uruware.com)
//   BREVANT_UCFE_TAXID  the tax identifier sent to the gateway
#pragma once

#include <string>

#include "runtime/support/decimal.h"

namespace brevant {

// 1 when the web-service component can be created here, else 0 (after the
// status-line message).
int xHayWS();

// The rate request for a day, the date text as the caller gives it.
std::string rate_request(const std::string& date);
// The exchange rate of that day; 0 when the answer holds none, -1 without
// the component. The caller's tax identifier is not used: the setting is.
Decimal xgetCot(const std::string& date, const std::string& taxid);

// The gateway's inbox address for a working directory.
std::string gateway_endpoint(const std::string& working_directory);
// Hands the caller's whole request to the gateway; its answer code, or -1
// without the component or without a code in the answer.
Decimal xEnvioUCFE(const std::string& xml);

}  // namespace brevant
