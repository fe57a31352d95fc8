// An environment whose variables a test sets.
#ifndef TALVEK_TESTING_MAP_ENVIRONMENT_H_
#define TALVEK_TESTING_MAP_ENVIRONMENT_H_

#include <map>
#include <string>

#include "base/environment.h"

namespace talvek {

class MapEnvironment : public Environment {
 public:
  std::string Get(const std::string& name) const override {
    const auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  }
  std::map<std::string, std::string> vars;
};

}  // namespace talvek

#endif  // TALVEK_TESTING_MAP_ENVIRONMENT_H_
