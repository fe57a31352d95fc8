// Environment variables, behind an interface so that tests can set them.
#ifndef TALVEK_BASE_ENVIRONMENT_H_
#define TALVEK_BASE_ENVIRONMENT_H_

#include <string>

namespace talvek {

class Environment {
 public:
  virtual ~Environment() = default;
  // The empty text when the variable is not set.
  virtual std::string Get(const std::string& name) const = 0;
};

}  // namespace talvek

#endif  // TALVEK_BASE_ENVIRONMENT_H_
