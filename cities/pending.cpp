#include "cities/city_list.h"
#include "cities/city_table.h"

// The city database is not built yet: an empty world so that the program links.
namespace {
City table[3][maxCitiesPerSide];
int16_t counts[3];
}  // namespace
City& cities(int side, int number) { return table[side - 1][number - 1]; }
int16_t& cityCount(int side) { return counts[side - 1]; }
void createCityTable() {}
void loadCityDatabase() {}
void printCityList() {}
