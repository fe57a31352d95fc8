// The DOS services behind the country case map. Hosts without DOS offer none.
#ifndef TALVEK_BASE_DOS_SERVICES_H_
#define TALVEK_BASE_DOS_SERVICES_H_

#include <array>
#include <cstdint>

namespace talvek {

using CountryInfoBlock = std::array<uint8_t, 34>;

class DosServices {
 public:
  virtual ~DosServices() = default;
  // Function 30h: the major version in AL.
  virtual uint8_t MajorVersion() = 0;
  // Function 38h, sub-function 0: false when the call sets carry.
  virtual bool CountryInfo(CountryInfoBlock& block) = 0;
  // Calls the case-map routine at segment:offset with the code in AL; returns AL.
  virtual uint8_t CaseMap(uint16_t segment, uint16_t offset, uint8_t code) = 0;
};

// What a host without DOS reports: no version, no country information.
class NoDosServices : public DosServices {
 public:
  uint8_t MajorVersion() override { return 0; }
  bool CountryInfo(CountryInfoBlock&) override { return false; }
  uint8_t CaseMap(uint16_t, uint16_t, uint8_t code) override { return code; }
};

}  // namespace talvek

#endif  // TALVEK_BASE_DOS_SERVICES_H_
