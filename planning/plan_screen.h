#pragma once
// Drawing and input of the human planning screens. Each device operation is retried
// after a run-time error once the error box has been answered.
#include <initializer_list>
#include <string>

#include "planning/screen_name_map.h"

void startPlanningScreen(int backgroundColour);
void clearPlanningScreen();
void showCentered(int row, const std::string& text);
void showAt(int row, int column, const std::string& text);

// Lists the side's cities in city-number order down the given start columns, `rows`
// names a column from `firstRow`, and stores each name in the map when `store`.
void listCities(int side, std::initializer_list<int> columns, int firstRow, int rows,
                ScreenNameMap& map, bool store);

// A line typed at row 4, column 1, or, with a mouse, a name picked or a line whose first
// key is waiting; empty while the mouse has not picked and no key waits.
std::string readAnswer(const ScreenNameMap& map, bool mouse);

// A message on a cleared screen (second line optional), then "Press any key to
// continue." and a wait for a key, which stays in the keyboard queue without a mouse
// and is taken with one.
void showMessageScreen(bool mouse, bool alarm, const std::string& line, const std::string& more);
