// Food pieces a brand gate hands to a lip; the value indexes the food templates.
#pragma once

#include <cstdint>

enum class FoodType : int32_t {
  BreadBottom = 0,
  BreadTop = 1,
  Bacon = 2,
  Egg = 3,
  Meat = 4,
  Onion = 5,
  Tomatoes = 6,
  Vegetables = 7,
};
