#pragma once
// AFC status codes the phone answers with (the client returns them verbatim).
#include <cstdint>

namespace devsim {

enum AfcStatus : uint64_t {
  AFC_SUCCESS = 0,
  AFC_INVALID_ARG = 7,
  AFC_OBJECT_NOT_FOUND = 8,
  AFC_OBJECT_IS_DIR = 9,
  AFC_PERM_DENIED = 10,
  AFC_OP_NOT_SUPPORTED = 15,
  AFC_IO_ERROR = 20,
};

}  // namespace devsim
