#include "display/service_state.h"

void resetMouseDriver();

void resetServiceState() {
  resetFiles();
  resetSound();
  resetRandom();
  resetMouseDriver();
  resetInputPolls();
  resetErrorHandling();
}
