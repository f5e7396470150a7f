#include "display/error_handling.h"

#include "display/service_state.h"

namespace {
ErrorHandler installedHandler = nullptr;
int operationsInProgress = 0;
}  // namespace

void installErrorHandler(ErrorHandler handler) {
  installedHandler = handler;
}

void resetErrorHandling() {
  installedHandler = nullptr;
  operationsInProgress = 0;
}

OperationScope::OperationScope() {
  ++operationsInProgress;
}
OperationScope::~OperationScope() {
  --operationsInProgress;
}

// The handler runs inside the failed operation's scope, so the services it uses
// throw their errors instead of handing them on.
bool OperationScope::handlesErrors() const {
  return installedHandler && operationsInProgress == 1;
}

void handOnError(int number) {
  installedHandler(number);
}
