// wselprod: the product selection dialog. It asks for a name, a lowest code,
// an alternative code, a supplier-assigned code and a supplier, and hands
// them to the product list that fits: by alternative code, by supplier-
// assigned code, by supplier, or by code. It closes when that list hands a
// product back and stays open for another try when it does not.
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"
#include "screens/products/product_list.h"

namespace brevant {

class CW1440 : public QVWorkPanel {
 public:
  enum : size_t { k_name, k_code, k_alternative, k_assigned, k_supplier, k_module };

  CW1440(const Decimal& code, const std::string& module);

  // What the caller's code holds after the dialog closed.
  Decimal code() const;
  // The list the last confirmation opened: "wselprd3", "wselprd5",
  // "wselprdacr" or "wselprd2".
  const std::string& routed_to() const { return routed_to_; }

  void StartEvent() override;
  void EnterEvent() override;
  void AgregarEvent() override;
  // Picks a supplier from the creditors' list when the supplier field had
  // the focus last.
  void ElegirEvent();
  // The dialog has no rows: nothing to load or reload.
  void DoRefresh() override {}
  void FormRefresh(bool, bool) override { qv_refresh = 0; }
  void SetFocus() override;
  void LoadMenuBar() override;
  void SetFKeys() override;
  void ResetFKeys() override;

 private:
  std::string text(size_t filter) const;
  Decimal number(size_t filter) const;
  std::string module_;
  std::string preference_ = " ";
  long switch_answer_ = 0;
  std::string routed_to_;
};

// Opens the dialog modal. `code` holds afterwards the chosen product, the
// code as it came when closed before any confirmation, or -1 when closed
// after a list came back without a choice.
void wselprod(Decimal& code, const std::string& module);

}  // namespace brevant
