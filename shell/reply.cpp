/*
 * Both functions strip leading spaces and keep one character: " yes" becomes "Y" as a yes/no
 * answer, blank input becomes "".
 */
#include "shell/reply.h"

std::string normaliseMenuReply(const std::string& reply) {
  size_t first = reply.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return reply.substr(first, 1);
}

std::string normaliseYesNo(const std::string& reply) {
  std::string upper = reply;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return normaliseMenuReply(upper);
}
