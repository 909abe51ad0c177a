#pragma once
// Errors of the signal-analysis components. Each carries the fixed English text
// the windows show; the components never show anything themselves.
#include <stdexcept>
#include <string>

namespace belvaro::dsp {

#define BELVARO_DSP_ERROR(Name)                                          \
  class Name : public std::runtime_error {                               \
   public:                                                               \
    explicit Name(const std::string& text) : std::runtime_error(text) {} \
  };

BELVARO_DSP_ERROR(EMPointIsNil)
BELVARO_DSP_ERROR(EFloatingPointErr)
BELVARO_DSP_ERROR(ENotInitialized)
BELVARO_DSP_ERROR(EDataLengthIsZero)
BELVARO_DSP_ERROR(EInvalidParameter)
BELVARO_DSP_ERROR(ESampleTimeIsZero)
BELVARO_DSP_ERROR(EEntryInvalid)
// A buffer could not be had; the buffer keeps its previous size and contents.
BELVARO_DSP_ERROR(EOutOfMemory)

#undef BELVARO_DSP_ERROR

}  // namespace belvaro::dsp
