// The payment-mode class of a due-date profile.
#include <gtest/gtest.h>

#include "testing/daemon/confirm_fixture.h"

namespace brevant {
namespace {

class PaymentClass : public ConfirmDb {};

TEST_P(PaymentClass, ClassOfTheProfilesPaymentMode) {
  exec("INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase) VALUES (9, 'Cheque', 'X', 'X')");
  exec("INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod) VALUES (3, ' ', 9)");
  exec("INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod) VALUES (4, ' ', 44)");  // mode without a row
  struct Case {
    long profile;
    const char* passed;
    const char* expected;
  };
  // Profile 3 has a KMPAG row and gives its class. Profile 4 names mode 44, which has none, so the
  // outer join still returns a row and the passed "Q" becomes blank. Profile 77 has no PERFIL row,
  // so the row callback never runs and "Q" comes back untouched.
  const Case cases[] = {{3, " ", "X"}, {k_sample_credit_profile, " ", "C"}, {4, "Q", " "}, {0, " ", " "},
                        {77, "Q", "Q"}};
  for (const Case& c : cases) {
    std::string cls = c.passed;
    pgetclase(c.profile, cls);
    EXPECT_EQ(cls, c.expected) << "profile " << c.profile;
  }
}

TEST_P(PaymentClass, EscAsksButChangesNothing) {
  for (Answer a : {Answer::Yes, Answer::No}) {
    // Key 27 is Esc: the cancel question must appear, yet the class must be read under either
    // answer.
    op_->key(27);
    op_->answer(a);
    std::string cls = " ";
    pgetclase(k_sample_credit_profile, cls);
    EXPECT_EQ(cls, "C");
    ASSERT_FALSE(op_->boxes().empty());
    EXPECT_EQ(op_->boxes().back().text, k_cancel_question);
  }
}

BREVANT_ALL_BACKENDS(PaymentClass);

}  // namespace
}  // namespace brevant
