#include "runtime/trace.h"

#include <cmath>
#include <cstdio>

#include "runtime/decimal.h"
#include "runtime/output_file.h"

namespace korv {

std::string Trace::escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '"': o += "\\\""; break;
      case '\\': o += "\\\\"; break;
      case '\n': o += "\\n"; break;
      case '\t': o += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          o += buf;
        } else {
          o += c;
        }
    }
  }
  return o;
}

void Trace::event(long frame, const std::string& name, std::initializer_list<Field> fields) {
  if (!on()) return;
  std::string line = "{\"f\":" + std::to_string(frame) + ",\"ev\":\"" + escape(name) + "\"";
  for (const Field& f : fields) {
    line += ",\"" + escape(f.key) + "\":";
    if (auto* i = std::get_if<long long>(&f.value)) {
      line += std::to_string(*i);
    } else if (auto* d = std::get_if<double>(&f.value)) {
      // Every bit of the value, in the same text on every platform.
      line += std::isfinite(*d) ? shortest_decimal(*d) : "null";
    } else if (auto* b = std::get_if<bool>(&f.value)) {
      line += *b ? "true" : "false";
    } else {
      line += "\"" + escape(std::get<std::string>(f.value)) + "\"";
    }
  }
  line += "}";
  if (listener_) listener_(line);
  // Each line goes out at once: the log is whole up to the last event even if the game is
  // cut off, and a console that shows it (the browser's) sees each event as it happens.
  if (out_) {
    line += '\n';
    out_->write(line);
  }
}

}  // namespace korv
