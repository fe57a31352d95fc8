// Environment variables, behind an interface so that tests can set them.
#ifndef TALVEK_DRIVER_ENVIRONMENT_H_
#define TALVEK_DRIVER_ENVIRONMENT_H_

#include <map>
#include <string>

namespace talvek {

class Environment {
 public:
  virtual ~Environment() = default;
  // The empty text when the variable is not set.
  virtual std::string Get(const std::string& name) const = 0;
};

class MapEnvironment : public Environment {
 public:
  std::string Get(const std::string& name) const override {
    const auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  }
  std::map<std::string, std::string> vars;
};

}  // namespace talvek

#endif  // TALVEK_DRIVER_ENVIRONMENT_H_
