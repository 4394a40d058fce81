#pragma once
#include <string>

namespace ae {

// A fresh random (version 4) UUID as 32 lower-case hexadecimal digits, for scratch names.
std::string random_uuid_hex();

}  // namespace ae
