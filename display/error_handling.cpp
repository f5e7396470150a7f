/*
 * Sets the shared error handler, and clears it together with the operation count.
 */
#include "display/error_handling.h"

#include "display/service_state.h"

void installErrorHandler(ErrorHandler handler) {
  error_handling::installedHandler = handler;
}

void resetErrorHandling() {
  error_handling::installedHandler = nullptr;
  error_handling::operationsInProgress = 0;
}
