// The e-invoice library's public variables and its start and end hooks.
// Process-wide objects of the library (the metadata index `_objidx`, the
// loaded signing certificate `_xCryptoPub`) are held here by name, so that
// `xBye` can release every one whose name begins with "_".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace brevant::einvoice {

class PublicVariables {
 public:
  // The object stored under name (case ignored) when it is a T; else nullptr.
  template <class T>
  T* find(std::string_view name) const {
    auto it = vars_.find(key(name));
    if (it == vars_.end() || *it->second.type != typeid(T)) return nullptr;
    return static_cast<T*>(it->second.value.get());
  }
  // Stores value under name, releasing what was there.
  template <class T>
  T& store(std::string_view name, std::shared_ptr<T> value) {
    T& ref = *value;
    vars_[key(name)] = Entry{std::shared_ptr<void>(std::move(value)), &typeid(T)};
    return ref;
  }
  bool exists(std::string_view name) const { return vars_.count(key(name)) > 0; }
  // Releases one variable; false when there was none.
  bool release(std::string_view name);
  // Releases every variable whose name begins with "_"; returns how many.
  std::size_t release_underscored();

 private:
  struct Entry {
    std::shared_ptr<void> value;
    const std::type_info* type;
  };
  static std::string key(std::string_view name);
  std::map<std::string, Entry> vars_;
};

PublicVariables& publics();

// Binds the PKI functions for the e-invoice procedures. The PKI is OpenSSL,
// linked in and ready without binding, so there is nothing left to do; the
// start-up sequence keeps the call.
void decpki();

// Releases every public variable whose name begins with "_" (the loaded
// certificate, the metadata index among them). Returns 0.
int xBye();

}  // namespace brevant::einvoice
