// The module's shared library: what the host sees when it loads libquillwork.so.
#include "base/Types.h"

extern "C" __attribute__((visibility("default"))) const char* QuillworkModuleName() {
  return "Quillwork";
}
