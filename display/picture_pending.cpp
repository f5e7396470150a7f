#include "display/picture.h"

// Pictures are not built yet.
void showPicture(const std::string&) {}
void blindsWipe(int) {}
