// A small sample of master data and queued till documents: enough for the
// daemon to confirm one of every kind of document and line it knows, for the
// demo, the sample command and the tests.
#pragma once

#include <string>
#include <vector>

#include "runtime/support/datetime.h"

namespace brevant {

// One queued document of the sample and what its confirmation should give.
struct SampleDocument {
  std::string type;  // kventip, 7 characters
  long number;
  std::string what;
  long error;  // the confirmation's error
};

// The queued documents of load_sample_data, in the order their time stamps
// queue them (the credit note after the invoice it credits).
const std::vector<SampleDocument>& sample_documents();

// The masters the sample's documents use.
constexpr long k_sample_customer = 500;
constexpr long k_sample_branch = 1;     // sales depot 10
constexpr long k_sample_depot = 10;
constexpr long k_sample_far_branch = 5;  // sales depot 50, sold in a session of branch 3
constexpr long k_sample_cashier = 42;   // from characters 9 to 11 of the session code
constexpr long k_sample_cash_profile = 1;    // due at once, payment class "E"
constexpr long k_sample_credit_profile = 2;  // due in 30 days, payment class "C"
const char* const k_sample_session = "S20260310420";
const char* const k_sample_station = "CAJA01";

// Inserts the master data (company, branches and their sales depots, a till,
// its cash sessions, users, currencies and a dollar rate, a family with a
// subfamily and products, due-date profiles and payment modes, a customer,
// the accounts the sales entry needs) and the queued documents, queued a few
// minutes before `now` (the clock's time when empty) in sessions that began
// an hour and a day before. Commits.
void load_sample_data(DateTime now = DateTime());

// The master data alone. Commits.
void load_sample_masters(const DateTime& now);

// Queues one invoice of `lines` product lines of the sample's products, in
// the sample's session and till, at `stamp`. No commit.
void queue_sample_invoice(long number, int lines, const DateTime& stamp);

}  // namespace brevant
