// The library's small containers: a last-in, first-out stack and a list of
// key and value pairs, both growing and shrinking their room by a step of
// 10; and the key timer that types a keystroke text once after a delay.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/value.h"

namespace brevant::xkernel {

// Raised by pop on an empty stack and by item outside the storage; the
// program-wide error handling shows it.
class ContainerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class stack : public Object {
 public:
  long tope = 0;
  long paso = 10;
  long capacidad = 10;

  stack() { Init(); }
  void Init();
  void empty();
  bool isempty() const { return tope == 0; }
  void push(const Value& dato);
  Value pop();

 private:
  std::vector<Value> vector_;
};

class collection : public Object {
 public:
  long tope = 0;
  long paso = 10;
  long capacidad = 10;

  collection() { Init(); }
  void Init();
  void empty();
  void add(const Value& clave, const Value& dato);
  // The first pair whose key equals `clave` (a text key matches a stored text
  // key that begins with it); 0 when none.
  long find(const Value& clave) const;
  // The value of pair `indice`; false above `tope` within the room.
  Value item(long indice) const;

 private:
  std::vector<std::pair<Value, Value>> vector_;
};

using StackRef = std::shared_ptr<stack>;
void xpush(const StackRef& s, const Value& value);
Value xpop(const StackRef& s);
bool xIsEmpty(const StackRef& s);

// Types `teclas` once, `interval` milliseconds after start; stop before then
// cancels it. The toolkit drives it: it calls timer() on each tick while the
// interval is above 0, and the key sink puts the text into the keyboard.
class qortimer {
 public:
  using KeySink = std::function<void(const std::string& keys)>;
  explicit qortimer(KeySink sink = {}) : sink_(std::move(sink)) {}

  int interval = 0;  // milliseconds; 0 stopped
  int estado = 0;    // 0 idle, 1 armed
  std::string teclas;

  void start(const std::string& keys, int milliseconds);
  void stop();
  void timer();  // the tick event
  void set_sink(KeySink sink) { sink_ = std::move(sink); }

 private:
  KeySink sink_;
};

}  // namespace brevant::xkernel
