/*
 * Maps what the other player does to a phrase that brings its own leading comma or blank, ready to
 * append.
 */
#include "host/common/doing_words.h"

const char* doingWords(protocol::Doing doing) {
  switch (doing) {
    case protocol::Doing::menu:
      return ", at the menu";
    case protocol::Doing::planning:
      return " and planning";
    case protocol::Doing::sent:
      return " and has sent the plan";
    case protocol::Doing::answering:
      return " and answering \"Proceed with second strike ?\"";
    case protocol::Doing::answered:
      return " and has answered";
  }
  // Any value without a case above adds no words.
  return "";
}
