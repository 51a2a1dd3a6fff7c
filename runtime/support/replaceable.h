// A process-wide service a program or a test may replace: the one in use,
// and a swap that gives back the one it replaced. Null puts the default back.
#pragma once

#include <memory>
#include <utility>

namespace brevant {

template <class Service, class Default>
class Replaceable {
 public:
  static Service& current() { return *slot(); }
  static std::shared_ptr<Service> replace(std::shared_ptr<Service> next) {
    if (!next) next = std::make_shared<Default>();
    std::shared_ptr<Service> previous = std::move(slot());
    slot() = std::move(next);
    return previous;
  }

 private:
  static std::shared_ptr<Service>& slot() {
    static std::shared_ptr<Service> service = std::make_shared<Default>();
    return service;
  }
};

}  // namespace brevant
