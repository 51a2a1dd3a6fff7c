// A connect under way, cut short a second after a stop is asked for: the
// sockets it opened are shut down, so a driver waiting for a server that accepts and
// never answers, or for a pooler's queue, fails at once instead of waiting
// out its login time-out or the pooler's.
#pragma once

namespace brevant::data_internal {

// What a connect asks every few milliseconds while it runs; none set, a
// connect is never cut short.
void set_connect_stop_question(bool (*stop_asked)());

class ConnectWatch {
 public:
  // Notes the sockets already open (none of them is cut) and begins the watch.
  ConnectWatch();
  ~ConnectWatch();
  ConnectWatch(const ConnectWatch&) = delete;
  ConnectWatch& operator=(const ConnectWatch&) = delete;
  // Whether the stop cut the connect short (a socket of it was shut down).
  bool cut() const;

 private:
  struct State;
  State* state_;
};

}  // namespace brevant::data_internal
