// The match log: one JSON object per line, each with the frame number "f" and the event
// name "ev". Off unless a file is attached or someone listens; tests and benchmarks read it.
#pragma once
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace korv {

class OutputFile;

class Trace {
 public:
  using Value = std::variant<long long, double, bool, std::string>;
  struct Field {
    std::string key;
    Value value;
    Field(std::string k, int v) : key(std::move(k)), value(static_cast<long long>(v)) {}
    Field(std::string k, long v) : key(std::move(k)), value(static_cast<long long>(v)) {}
    Field(std::string k, long long v) : key(std::move(k)), value(v) {}
    Field(std::string k, double v) : key(std::move(k)), value(v) {}
    Field(std::string k, bool v) : key(std::move(k)), value(v) {}
    Field(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
    Field(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
  };

  // Writes every line to `out` as it comes (a failed write stays in the file's error()).
  void attach(OutputFile* out) { out_ = out; }
  // Also hands every event line to `fn` (tests collect events this way).
  void listen(std::function<void(const std::string&)> fn) { listener_ = std::move(fn); }
  bool on() const { return out_ != nullptr || static_cast<bool>(listener_); }
  void event(long frame, const std::string& name, std::initializer_list<Field> fields);

  static std::string escape(const std::string& s);

 private:
  OutputFile* out_ = nullptr;
  std::function<void(const std::string&)> listener_;
};

}  // namespace korv
