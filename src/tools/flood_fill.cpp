#include "tools/flood_fill.h"

#include <vector>

namespace celbox {

std::size_t FloodFill(CellGrid& grid, int x, int y, Cell with) {
  if (!grid.contains(x, y)) return 0;
  const Cell target = grid.at(x, y);
  if (target == with) return 0;  // the region would never stop matching

  struct Seed {
    int x, y;
  };
  std::vector<Seed> seeds{{x, y}};
  std::size_t changed = 0;
  while (!seeds.empty()) {
    const Seed seed = seeds.back();
    seeds.pop_back();
    if (grid.at(seed.x, seed.y) != target) continue;  // filled since it was pushed

    int left = seed.x, right = seed.x;
    while (left > 0 && grid.at(left - 1, seed.y) == target) --left;
    while (right + 1 < grid.width() && grid.at(right + 1, seed.y) == target) ++right;
    for (int i = left; i <= right; ++i) grid.set(i, seed.y, with);
    changed += static_cast<std::size_t>(right - left + 1);

    // One seed per run of matching cells above and below the run just filled.
    for (int row : {seed.y - 1, seed.y + 1}) {
      if (row < 0 || row >= grid.height()) continue;
      bool inRun = false;
      for (int i = left; i <= right; ++i) {
        const bool matches = grid.at(i, row) == target;
        if (matches && !inRun) seeds.push_back({i, row});
        inRun = matches;
      }
    }
  }
  return changed;
}

}  // namespace celbox
