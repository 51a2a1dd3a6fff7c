// A form's menu: QVMenuBar holds the QVMenuOption objects (pads, bars,
// system bars, separators) that the form shows on the one application menu
// bar while it is the active form, and renders them there. Each screen
// rebuilds the application menu bar 50 milliseconds after every activation.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/forms/model/qvcontrol.h"

namespace brevant {

class QVMenuOption {
 public:
  explicit QVMenuOption(std::string id) : name(std::move(id)) {}
  std::string name;
  std::string qvintname;
  std::string type;
  std::string shortcut;
  int visible = 1;
  int checked = 0;
  std::string caption;
  std::string pad;
  std::string exec;
  int enabled = 1;
  std::string popupname;

  void CreatePad(const std::string& pad_name, const std::string& popup, const std::string& caption,
                 bool enabled, const std::string& shortcut);
  void CreateBar(const std::string& popup, int number, const std::string& caption, bool enabled,
                 const std::string& shortcut, const std::string& run,
                 const std::string& further_popup);
  void CreateSystemBar(const std::string& popup, const std::string& command,
                       const std::string& caption, bool enabled, const std::string& shortcut);
  void CreateSeparatorBar(const std::string& popup, int number);
  void Render();
  void RPad();
  void RBar();
  void RSystemBar();
  void RSeparatorBar();
  // The caption as shown: a disabled option loses its access-key marks.
  std::string prompt() const;
};

class QVMenuBar : public QVControl {
 public:
  QVMenuBar();
  void clearOptions() { options_.clear(); }
  bool existsOption(const std::string& name) const;
  const QVMenuOption* option(const std::string& id) const;
  void Reset();
  void Clear();
  void Set(const std::string& setting);
  bool IsActive() override { return true; }
  bool CanActivate() override { return true; }
  void AddPad(const std::string& id, const std::string& pad_name, const std::string& popup,
              const std::string& caption, bool enabled, const std::string& shortcut);
  void AddBar(const std::string& id, const std::string& popup, int number,
              const std::string& caption, bool enabled, const std::string& shortcut,
              const std::string& run);
  void AddPopUpBar(const std::string& id, const std::string& popup, int number,
                   const std::string& caption, bool enabled, const std::string& shortcut,
                   const std::string& run, const std::string& further_popup);
  void AddSystemBar(const std::string& id, const std::string& popup, const std::string& command,
                    const std::string& caption, bool enabled, const std::string& shortcut);
  void AddSeparatorBar(const std::string& id, const std::string& popup, int number);
  void Render();
  size_t option_count() const { return options_.size(); }

  void Init() override {}
  void LoadObj(int) override {}
  void UpdObj(Mode) override {}
  void SetTabOrder() override {}
  void SetFocus() override {}
  bool GotFocus() override { return false; }

 private:
  QVMenuOption* add(const std::string& id);
  std::vector<std::unique_ptr<QVMenuOption>> options_;
};

// The menu that generated screens build: "Acciones", "Ver" and "Ayuda" with
// their bars; `transaction` chooses "Eliminar" over "Renovar" and adds
// "Seleccionar"; `events` are the screen's designer events (caption, name),
// at most six.
void LoadStandardMenu(QVMenuBar& menu, bool transaction,
                      const std::vector<std::pair<std::string, std::string>>& events);

}  // namespace brevant
