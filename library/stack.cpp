// Stack, collection and key timer.
#include "library/stack.h"

namespace brevant::xkernel {

namespace {

// Room for one more: grows by the step when full.
template <class V>
void make_room(long& capacidad, long paso, long tope, V& storage) {
  if (capacidad == tope) {
    capacidad += paso;
    storage.resize(static_cast<size_t>(capacidad));
  }
}

bool key_equals(const Value& stored, const Value& sought) {
  if (stored.is_text() && sought.is_text()) {
    const std::string& s = stored.text();
    const std::string& k = sought.text();
    return s.compare(0, k.size(), k) == 0;
  }
  return stored.type() == sought.type() && compare_values(stored, sought) == 0;
}

}  // namespace

void stack::Init() {
  tope = 0;
  paso = 10;
  capacidad = 10;
  vector_.assign(10, Value());
}

void stack::empty() {
  tope = 0;
  capacidad = paso;
  vector_.assign(static_cast<size_t>(capacidad), Value());
}

void stack::push(const Value& dato) {
  make_room(capacidad, paso, tope, vector_);
  vector_[static_cast<size_t>(tope++)] = dato;
}

Value stack::pop() {
  if (tope <= 0) throw ContainerError("stack.pop: the stack is empty");
  Value v = std::move(vector_[static_cast<size_t>(--tope)]);
  vector_[static_cast<size_t>(tope)] = Value();
  if (capacidad > paso && capacidad - tope >= paso) {
    capacidad -= paso;
    vector_.resize(static_cast<size_t>(capacidad));
  }
  return v;
}

void collection::Init() {
  tope = 0;
  paso = 10;
  capacidad = 10;
  vector_.assign(10, {});
}

void collection::empty() {
  tope = 0;
  capacidad = paso;
  vector_.assign(static_cast<size_t>(capacidad), {});
}

void collection::add(const Value& clave, const Value& dato) {
  make_room(capacidad, paso, tope, vector_);
  vector_[static_cast<size_t>(tope++)] = {clave, dato};
}

long collection::find(const Value& clave) const {
  for (long k = 0; k < tope; ++k)
    if (key_equals(vector_[static_cast<size_t>(k)].first, clave)) return k + 1;
  return 0;
}

Value collection::item(long indice) const {
  if (indice < 1 || indice > capacidad) throw ContainerError("collection.item: no position " + std::to_string(indice));
  return vector_[static_cast<size_t>(indice - 1)].second;
}

void xpush(const StackRef& s, const Value& value) { s->push(value); }
Value xpop(const StackRef& s) { return s->pop(); }
bool xIsEmpty(const StackRef& s) { return s->isempty(); }

void qortimer::start(const std::string& keys, int milliseconds) {
  interval = milliseconds;
  estado = 1;
  teclas = keys;
}

void qortimer::stop() {
  interval = 0;
  estado = 0;
}

void qortimer::timer() {
  if (estado != 1) return;
  interval = 0;
  estado = 0;
  if (sink_) sink_(teclas);
}

}  // namespace brevant::xkernel
