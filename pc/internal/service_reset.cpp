/*
 * Resets the services by calling each one's own reset function in turn.
 */
#include "pc/internal/service_reset.h"

namespace pc {

void resetMouseDriver();

void resetServiceState() {
  resetFiles();
  resetSound();
  resetRandom();
  resetMouseDriver();
  resetInputPolls();
  resetLink();
  resetErrorHandling();
}

}  // namespace pc
