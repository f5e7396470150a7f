#pragma once
// The printed list of all cities with their populations.
void printCityList();
