#pragma once
// Loading the city table from the city files NATO.CTY, WTO.CTY and CITY.CTY.
void loadCityDatabase();
