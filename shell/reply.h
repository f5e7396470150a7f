#pragma once
// Normalising typed replies: leading blanks removed, only the first character kept.
#include <string>

// The menu reply: no case conversion.
std::string normaliseMenuReply(const std::string& reply);
// Yes/no answers: letters a to z upper-cased first.
std::string normaliseYesNo(const std::string& reply);
