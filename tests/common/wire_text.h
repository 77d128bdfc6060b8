// Expected wire texts, laid out the way cJSON_Print lays out the tool's
// requests (one member per line, tabs, nested objects indented one more tab),
// so a test lists only the members that make its case.
#pragma once

#include <string>
#include <vector>

namespace ovtest {

// A "set_config_req" with "data"."config" holding members, each written as
// its printed line without indentation or comma, e.g. "\"server_port\":\t8080".
inline std::string SetConfigWire(int seq, const std::vector<std::string>& members) {
  std::string text = "{\n\t\"type\":\t\"set_config_req\",\n\t\"version\":\t\"1.0\",\n\t\"seq\":\t" +
                     std::to_string(seq) + ",\n\t\"data\":\t{\n\t\t\"config\":\t{\n";
  for (size_t i = 0; i < members.size(); ++i) {
    text += "\t\t\t" + members[i] + (i + 1 < members.size() ? ",\n" : "\n");
  }
  return text + "\t\t}\n\t}\n}";
}

// A "set_config_req" with a top-level "cmd".
inline std::string CommandWire(const std::string& command, int seq) {
  return "{\n\t\"type\":\t\"set_config_req\",\n\t\"version\":\t\"1.0\",\n\t\"seq\":\t" +
         std::to_string(seq) + ",\n\t\"cmd\":\t\"" + command + "\"\n}";
}

// Any request whose body members sit at the top level after "type", "version"
// and "seq", each written as its printed line without indentation or comma.
inline std::string RequestWire(const std::string& type, int seq,
                               const std::vector<std::string>& members) {
  std::string text = "{\n\t\"type\":\t\"" + type + "\",\n\t\"version\":\t\"1.0\",\n\t\"seq\":\t" +
                     std::to_string(seq) + (members.empty() ? "\n" : ",\n");
  for (size_t i = 0; i < members.size(); ++i)
    text += "\t" + members[i] + (i + 1 < members.size() ? ",\n" : "\n");
  return text + "}";
}

// A string member's printed line: "\"name\":\t\"value\"" (value needs no escapes).
inline std::string StringMember(const std::string& name, const std::string& value) {
  return "\"" + name + "\":\t\"" + value + "\"";
}

// A request of the debug page ("seq" 0): "type" ("core_debug", "adapter_debug"
// or "shell_cmd") and "cmd" as printed (a JSON string's inside, escapes
// included), then, when data is not empty, "data" holding those members.
inline std::string DebugWire(const std::string& type, const std::string& cmd,
                             const std::vector<std::string>& data = {}) {
  std::vector<std::string> members = {"\"cmd\":\t\"" + cmd + "\""};
  if (!data.empty()) {
    std::string object = "\"data\":\t{\n";
    for (size_t i = 0; i < data.size(); ++i)
      object += "\t\t" + data[i] + (i + 1 < data.size() ? ",\n" : "\n");
    members.push_back(object + "\t}");
  }
  return RequestWire(type, 0, members);
}

// A tag request of the debug page for type, as printed.
inline std::string TagWire(const std::string& type, const std::string& tag, int on) {
  return DebugWire(type, "set_tag",
                   {"\"tag\":\t\"" + tag + "\"", "\"switch\":\t" + std::to_string(on)});
}

// base followed by more.
inline std::vector<std::string> With(std::vector<std::string> base,
                                     const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

}  // namespace ovtest
