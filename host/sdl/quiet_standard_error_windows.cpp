#include "host/sdl/quiet_standard_error.h"

// Nothing below SDL writes to standard error on Windows.
QuietStandardError::QuietStandardError() = default;

QuietStandardError::~QuietStandardError() = default;
